/*
 * Keeps the held key codes; each key-state change restarts a one-shot check that drops the keys
 * found up.
 */
#include "ui/widgets/HeldKeys.h"

namespace Work
{
HeldKeys::~HeldKeys() { stopTimer(); }

// A key already held returns false, so its repeats do not count as fresh presses.
bool HeldKeys::Press (int keyCode) { return held.addIfNotAlreadyThere (keyCode); }

void HeldKeys::KeyStateChanged()
{
    if (!held.isEmpty())
        startTimer (releaseCheckMs);
}

void HeldKeys::Forget()
{
    stopTimer();
    held.clear();
}

void HeldKeys::timerCallback()
{
    stopTimer();
    held.removeIf ([] (int keyCode) { return !juce::KeyPress::isKeyCurrentlyDown (keyCode); });
}
} // namespace Work
