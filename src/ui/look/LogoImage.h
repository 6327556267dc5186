#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/** The program's logo, 293 x 423 pixels, drawn once and then shared through the
    framework's image cache by the splash screen and every logo component. */
juce::Image GetLogoImage();

constexpr int logoWidth = 293;
constexpr int logoHeight = 423;
} // namespace Work
