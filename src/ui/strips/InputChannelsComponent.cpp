/*
 * Lays out the strips of consecutive inputs in a row, left to right. Each strip gets a colour from
 * the scheme's channel colours, cycling through them by input. It can draw a yellow outline frame
 * around the row.
 */
#include "ui/strips/InputChannelsComponent.h"

#include "ui/look/ColourScheme.h"
#include "ui/look/DrawShape.h"

namespace Work
{
InputChannelsComponent::InputChannelsComponent (int count, bool mono, int cursor, int firstInput, int frameCode) :
    cursorIndex (cursor), frame (frameCode != 1)
{
    auto* scheme = ColourScheme::GetInstance();

    for (int i = 0; i < count; ++i)
    {
        const int colourIndex = firstInput + i;
        // Colours cycle by input: with 8 colours, input 10 takes colour 2. Without a scheme or
        // colours, the normal scheme colour is used.
        const auto colour = scheme != nullptr && !scheme->channelColours.isEmpty()
                                ? scheme->channelColours[colourIndex % scheme->channelColours.size()]
                                : SchemeColour (ColourScheme::normal);
        addAndMakeVisible (strips.add (new InputChannelComponent (colour, mono, firstInput, i, cursorIndex)));
    }
}

InputChannelsComponent::~InputChannelsComponent() = default;

void InputChannelsComponent::LayoutForSize (int s)
{
    // Strips start 12 pixels in, with 12-pixel gaps; two strips 40 wide make the row 116 wide. The
    // height is the first strip's plus 8 above and 8 below, or 16 when the row is empty.
    int x = 12;

    for (auto* strip : strips)
    {
        strip->LayoutForSize (s);
        strip->setTopLeftPosition (x, 8);
        x += strip->getWidth() + 12;
    }

    setSize (x, strips.isEmpty() ? 16 : strips.getFirst()->getHeight() + 16);
}

void InputChannelsComponent::SetRecordToggle (int input, bool on)
{
    // Every strip whose input matches is set, and nothing happens when no strip shows that input.
    for (auto* strip : strips)
        if (strip->GetInputIndex() == input)
            strip->SetRecordToggle (on);
}

void InputChannelsComponent::paint (juce::Graphics& g)
{
    if (!frame)
        return;

    juce::Path outline;
    DrawShape::OutlineFrame (outline, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 12.0f, 3.0f);
    g.setColour (juce::Colour (0xFFFFFF00));
    g.fillPath (outline);
}
} // namespace Work
