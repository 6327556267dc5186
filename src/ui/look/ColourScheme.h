#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Work
{
/**
    The one table of colours that every component draws with. Entries 0 to 3 are
    the background, the raised background, the highlight and the normal text and
    outline colour; the channel colours are indexed by input channel.

    Created with the other GUI singletons before any content exists and destroyed
    after the content is gone, so a component may use GetInstance() while it is
    alive. Message thread only; read-only after creation.
*/
class ColourScheme
{
public:
    enum Entry
    {
        background = 0,
        raisedBackground = 1,
        highlight = 2,
        normal = 3
    };

    static constexpr int numChannelColours = 8;

    ColourScheme();

    /** Entries 0 to 3; any other index gives the normal colour. */
    juce::Colour GetColour (int entry) const noexcept;

    /** Allocates and fills the table; the instance stays null when that fails. */
    static void Create();
    static void Destroy();
    static ColourScheme* GetInstance() noexcept { return Instance; }

    static ColourScheme* Instance;

    juce::Colour backgroundColour;
    juce::Colour raisedBackgroundColour;
    juce::Colour highlightColour;
    juce::Colour normalColour;
    juce::Array<juce::Colour> channelColours;
};

/** The colour of entry 0 to 3 of the scheme, or black when there is no scheme. */
juce::Colour SchemeColour (int entry) noexcept;
} // namespace Work
