#pragma once

#include "ui/GuiTestSupport.h"

namespace Work::Testing
{
using StripsGuiTest = GuiTest;

/** The colour of pixel (x, y) of the component as it paints itself. */
inline juce::Colour PixelOf (juce::Component& component, int x, int y)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (x, y);
}
} // namespace Work::Testing
