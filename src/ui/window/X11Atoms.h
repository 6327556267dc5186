#pragma once

namespace Work
{
/**
    Creates the window-manager atoms that the framework only looks up. A display
    without a window manager (a virtual X server, for instance) has none of them,
    and the framework then queries window properties with an invalid atom, which
    ends the program. Call before the framework opens the display.

    Returns false, and creates nothing, when the display named by DISPLAY cannot be
    opened (DISPLAY unset or empty included): the framework would then fail on its
    first use of X.
*/
bool CreateWindowManagerAtoms();
} // namespace Work
