#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    Called from a window's resized(): undoes a size below the minimum of the
    window's constrainer. The corner resizer and a window manager keep to the
    constrainer; a resize request from outside without a window manager does not.
    enforcing guards the resize this makes itself. Message thread only.
*/
inline void KeepMinimumSize (juce::ResizableWindow& window, bool& enforcing)
{
    const auto* limits = window.getConstrainer();

    if (enforcing || limits == nullptr ||
        (window.getWidth() >= limits->getMinimumWidth() && window.getHeight() >= limits->getMinimumHeight()))
        return;

    const juce::ScopedValueSetter<bool> guard (enforcing, true);
    window.setBoundsConstrained (window.getBounds());
}
} // namespace Work
