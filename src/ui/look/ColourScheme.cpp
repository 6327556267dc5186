/*
 * Builds the shared colour table once and answers colour lookups from it, with a black fallback
 * for callers that run while no table exists.
 */
#include "ui/look/ColourScheme.h"

#include "core/MemorySystem.h"

namespace Work
{
ColourScheme* ColourScheme::Instance = nullptr;

// The raised and normal colours are derived from backgroundColour, which works because it is
// declared, and so initialised, before them.
ColourScheme::ColourScheme() :
    backgroundColour (0xFF1A0001), raisedBackgroundColour (backgroundColour.brighter (0.4f)),
    highlightColour (0xFFFFFF00),
    normalColour (backgroundColour.interpolatedWith (
        juce::Colour (0xFFFFFFFF).interpolatedWith (juce::Colour (0xFFA52A2A), 0.35f), 0.3f))
{
    // Eight values, matching numChannelColours.
    for (auto argb :
         { 0xFFFF6600u, 0xFF66CBFFu, 0xFFFFCC00u, 0xFFA351CDu, 0xFFCBFF66u, 0xFF6600FFu, 0xFFFF071Eu, 0xFF65CC33u })
        channelColours.add (juce::Colour (argb));
}

juce::Colour ColourScheme::GetColour (int entry) const noexcept
{
    switch (entry)
    {
        case background:
            return backgroundColour;
        case raisedBackground:
            return raisedBackgroundColour;
        case highlight:
            return highlightColour;
        default:
            return normalColour;
    }
}

void ColourScheme::Create()
{
    // A second Create keeps the existing table.
    if (Instance == nullptr)
        Instance = MemorySystem::New<ColourScheme>();
}

void ColourScheme::Destroy()
{
    // The instance is reset to null so that a later Create builds a fresh table.
    MemorySystem::Delete (Instance);
    Instance = nullptr;
}

juce::Colour SchemeColour (int entry) noexcept
{
    const auto* scheme = ColourScheme::GetInstance();
    return scheme != nullptr ? scheme->GetColour (entry) : juce::Colours::black;
}
} // namespace Work
