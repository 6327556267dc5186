#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/** The colours this part of the user interface uses from the program's colour
    scheme: entries 0 background, 1 raised background, 2 highlight, 3 normal, and
    the eight channel colours. */
juce::Colour GetSchemeColour (int entry);
juce::Colour GetChannelColour (int channel);

/** A rounded outline box over the whole rectangle, as every button image has. */
void DrawOutlineBox (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness,
                     juce::Colour colour);
} // namespace Work
