/*
 * Fixed tables for the scheme and channel colours, plus a helper that strokes a rounded outline
 * kept inside its rectangle.
 */
#include "UiColours.h"

namespace Work
{
namespace
{
const juce::uint32 schemeEntries[] = { 0xFF1A0001, 0xFF5B4849, 0xFFFFFF00, 0xFF543536 };
const juce::uint32 channelColours[] = { 0xFFFF6600, 0xFF66CBFF, 0xFFFFCC00, 0xFFA351CD,
                                        0xFFCBFF66, 0xFF6600FF, 0xFFFF071E, 0xFF65CC33 };
} // namespace

// The entry is clamped into 0..3, so 7 gives entry 3 and -1 gives entry 0.
juce::Colour GetSchemeColour (int entry) { return juce::Colour (schemeEntries[juce::jlimit (0, 3, entry)]); }

// The channel wraps modulo 8 through an unsigned cast: 9 gives colour 1, and -1 becomes
// 4294967295, which gives colour 7.
juce::Colour GetChannelColour (int channel) { return juce::Colour (channelColours[(unsigned) channel % 8u]); }

void DrawOutlineBox (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness, juce::Colour colour)
{
    juce::Path outline;
    // The stroke is centred on the path, so an inset of half its thickness keeps the whole line
    // inside the area.
    outline.addRoundedRectangle (area.reduced (thickness * 0.5f), corner);
    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (thickness));
}
} // namespace Work
