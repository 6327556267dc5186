#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    Tells a fresh key press from the repeats of a held key.

    X11 repeats a held key as pairs of a release and a new press. The framework
    drops such a release when the new press is already waiting, but not when the
    press has not arrived yet, so now and then a repeat looks like a real release
    and press. A key that posts a looper command therefore counts once per press:
    it is held from its first press until it is found up releaseCheckMs after a
    key-state change, long after the press of any repeat has arrived.

    The main view and the reset confirmation window share one object, because a held
    key moves with the keyboard focus from the view to the window that it opened.
    Message thread only.
*/
class HeldKeys : private juce::Timer
{
public:
    static constexpr int releaseCheckMs = 50;

    ~HeldKeys() override;

    /** True for a fresh press (the key was not held); the key is held from now on. */
    bool Press (int keyCode);

    /** Called on every key-state change of a component that takes presses through
        this object: the held keys are checked releaseCheckMs later. */
    void KeyStateChanged();

    /** No key is held any more: for when the keys' releases can no longer be seen. */
    void Forget();

    bool IsHeld (int keyCode) const noexcept { return held.contains (keyCode); }
    bool IsAnyHeld() const noexcept { return !held.isEmpty(); }

private:
    void timerCallback() override;

    juce::Array<int> held;
};
} // namespace Work
