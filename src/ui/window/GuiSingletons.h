#pragma once

namespace Work
{
/** Creates the GUI singletons in order: colour scheme, meter renderer, MIDI channel
    filter. The main window calls it before any content exists. A singleton that
    cannot be allocated stays null. Message thread. */
void CreateGuiSingletons();

/** Destroys them in the reverse order, after every component is gone. */
void DestroyGuiSingletons();
} // namespace Work
