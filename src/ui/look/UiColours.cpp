/*
 * Reads scheme and channel colours from the live colour scheme, falling back to a freshly
 * constructed default scheme when none exists.
 */
#include "ui/look/UiColours.h"

#include "ui/look/ColourScheme.h"

namespace Work
{
juce::Colour GetSchemeColour (int entry)
{
    if (auto* scheme = ColourScheme::GetInstance())
        return scheme->GetColour (entry);

    return ColourScheme().GetColour (entry);
}

juce::Colour GetChannelColour (int channel)
{
    // Casting to unsigned before the modulo keeps a negative channel from giving a negative index.
    const auto index = (int) ((unsigned) channel % (unsigned) ColourScheme::numChannelColours);

    if (auto* scheme = ColourScheme::GetInstance())
        return scheme->channelColours[index];

    return ColourScheme().channelColours[index];
}
} // namespace Work
