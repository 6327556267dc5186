#include "ui/widgets/HeldKeys.h"

namespace Work
{
bool HeldKeys::Press (int keyCode) { return held.addIfNotAlreadyThere (keyCode); }

void HeldKeys::ForgetReleasedKeys()
{
    held.removeIf ([] (int keyCode) { return !juce::KeyPress::isKeyCurrentlyDown (keyCode); });
}
} // namespace Work
