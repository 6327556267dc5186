/*
 * Builds and fills the panel of a strip on the message thread. CreateShape gives the rounded
 * outline with its hole, one of the two fill builders gives its paint, and Paint joins them at the
 * current size. Both fills are rebuilt on every call from w, h and the scheme colours, so nothing
 * is kept between paints.
 */
#include "ui/strips/StripPanel.h"

#include "ui/look/ColourScheme.h"
#include "ui/look/DrawShape.h"

namespace Work::StripPanel
{
namespace
{
/** Channel colour i of the scheme; inputs beyond the table reuse its colours. */
juce::Colour ChannelColour (int i)
{
    // The index wraps with the table size, so any bit of the 32-bit mask finds a colour: with
    // eight colours, input 10 takes colour 2.
    if (auto* scheme = ColourScheme::GetInstance(); scheme != nullptr && !scheme->channelColours.isEmpty())
        return scheme->channelColours[i % scheme->channelColours.size()];

    // A missing scheme, or one with no channel colours, gives every input the normal colour.
    return SchemeColour (ColourScheme::normal);
}
} // namespace

juce::Path CreateShape (int w, int h, int holeWidth, int holeHeight)
{
    juce::Path shape;
    // The corner radius follows the width only, whatever h is: w = 40 gives 8 in both directions.
    const float corner = 0.2f * (float) w;
    DrawShape::RoundedRectangleWithHole (shape, 0.0f, 0.0f, (float) w, (float) h, corner, corner, (float) holeWidth,
                                         (float) holeHeight);
    return shape;
}

juce::FillType CreateArmedFill (int w, int h)
{
    // Radial (last argument true), from white at the centre point to red at the top-left corner.
    // The radius is the distance between those two points, and beyond it the fill stays red.
    juce::ColourGradient glow (juce::Colours::white, (float) w / 3.0f, (float) h / 3.0f, juce::Colour (0xFFFF0000),
                               0.0f, 0.0f, true);
    // Yellow sits at 0.7 of that radius, between the white and the red.
    glow.addColour (0.7, juce::Colour (0xFFFFFF00));
    return juce::FillType (glow);
}

juce::FillType CreateSourceFill (uint32_t sourceMask, bool dimmed, int w, int h)
{
    juce::Array<juce::Colour> colours;

    // Bits are read from bit 0 up, and the loop stops at four colours. Mask 0b1011 gives inputs 0,
    // 1 and 3, and a fifth set bit is never reached.
    for (int i = 0; i < 32 && colours.size() < 4; ++i)
    {
        if ((sourceMask & (1u << i)) == 0)
            continue;

        auto colour = ChannelColour (i);
        colours.add (dimmed ? colour.interpolatedWith (SchemeColour (ColourScheme::background), 0.7f) : colour);
    }

    if (colours.isEmpty())
        return juce::FillType (SchemeColour (ColourScheme::normal));

    if (colours.size() == 1)
        return juce::FillType (colours[0]);

    // Linear, from the first colour at the bottom-right corner to the last at the top-left. The
    // stops added below turn it into bands.
    juce::ColourGradient blend (colours.getFirst(), (float) w, (float) h, colours.getLast(), 0.0f, 0.0f, false);

    switch (colours.size())
    {
        case 2:
            // With two colours, each holds its half, with a short blend between 0.45 and 0.55.
            blend.addColour (0.45, colours[0]);
            blend.addColour (0.55, colours[1]);
            break;

        case 3:
            // With three colours the bands are solid, and the middle colour is held from 0.4 to
            // 0.6.
            blend.addColour (0.3, colours[0]);
            blend.addColour (0.4, colours[1]);
            blend.addColour (0.6, colours[1]);
            blend.addColour (0.7, colours[2]);
            break;

        default:
            // With four colours, the two inner ones each hold a band 0.15 wide.
            blend.addColour (0.2, colours[0]);
            blend.addColour (0.3, colours[1]);
            blend.addColour (0.45, colours[1]);
            blend.addColour (0.55, colours[2]);
            blend.addColour (0.7, colours[2]);
            blend.addColour (0.8, colours[3]);
            break;
    }

    return juce::FillType (blend);
}

void Paint (juce::Graphics& g, int w, int h, int holeWidth, int holeHeight, bool armed, uint32_t sourceMask,
            bool dimmed)
{
    g.setFillType (armed ? CreateArmedFill (w, h) : CreateSourceFill (sourceMask, dimmed, w, h));
    g.fillPath (CreateShape (w, h, holeWidth, holeHeight));
}
} // namespace Work::StripPanel
