#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/** Colour-scheme entries (0 background, 1 raised background, 2 highlight, 3 normal)
    and channel colours, with the scheme's own values while it does not exist. */
juce::Colour GetSchemeColour (int entry);
juce::Colour GetChannelColour (int channel);
} // namespace Work
