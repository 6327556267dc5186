#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    Tells a fresh key press from the repeats of a held key.

    X11 repeats a held key as further key presses, while the framework reports the
    release only once, when the key really goes up (keyStateChanged). A key that
    posts a looper command counts once per press: it is held from its first press
    until a key-state change finds it up again.

    The main view and the reset confirmation window share one object, because a held
    key moves with the keyboard focus from the view to the window that it opened.
    Message thread only.
*/
class HeldKeys
{
public:
    /** True for a fresh press (the key was not held); the key is held from now on. */
    bool Press (int keyCode);

    /** Lets go of every held key that is no longer down. Called on every key-state
        change of a component that takes presses through this object. */
    void ForgetReleasedKeys();

    bool IsHeld (int keyCode) const noexcept { return held.contains (keyCode); }

private:
    juce::Array<int> held;
};
} // namespace Work
