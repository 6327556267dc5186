#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Work
{
/** How long a button shows its flash look after the last execution, in ms. */
constexpr int64_t buttonFlashMs = 181;

/** Installs a button's three images the one way every image button uses: no
    resizing to or of the images, proportions kept, full opacity, no overlay, every
    pixel clickable. */
inline void InstallButtonImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& over,
                                 const juce::Image& pressed)
{
    const juce::Colour none (0x00000000);
    button.setImages (false, false, true, normal, 1.0f, none, over, 1.0f, none, pressed, 1.0f, none, 0.0f);
}

/** True once a flash started at triggerTime is due to end at now. A clock that went
    back keeps the flash until it passes triggerTime by the flash time again. */
inline bool FlashIsOver (const juce::Time& now, const juce::Time& triggerTime) noexcept
{
    return now.toMilliseconds() - triggerTime.toMilliseconds() >= buttonFlashMs;
}

/** A blank square ARGB image of the button's width, the size every button image has. */
inline juce::Image MakeButtonImage (const juce::Component& button)
{
    const int side = juce::jmax (1, button.getWidth());
    return juce::Image (juce::Image::ARGB, side, side, true);
}
} // namespace Work
