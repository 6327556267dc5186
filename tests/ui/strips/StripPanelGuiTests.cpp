/*
 * Checks the fills StripPanel builds for a strip: a source fill from a bit mask of inputs,
 * optionally dimmed, spread over a width and height, and an armed fill. Each test builds a fill
 * through a static factory and compares its plain colour or gradient samples with the scheme's own
 * colours, so the expectations follow whatever ColourScheme holds instead of fixed values.
 */
#include "ui/strips/StripsGuiFixture.h"

#include "ui/look/ColourScheme.h"
#include "ui/strips/StripPanel.h"

namespace Work
{
namespace
{
using StripPanelTests = Testing::StripsGuiTest;

// Looks up channel colour i in the scheme instance the fixture leaves in place, so every
// expectation tracks the current scheme.
juce::Colour Channel (int i) { return ColourScheme::GetInstance()->channelColours[i]; }

// Mask 0 gives the scheme's normal colour and a single bit gives that channel's plain colour. Bits
// 0 and 3 (0b1001) give a linear gradient from the strip's bottom-right corner (76, 214) to the
// origin that runs from channel 0 to channel 3.
TEST_F (StripPanelTests, SourceColoursBlendFromBottomRightToTopLeft)
{
    const auto none = StripPanel::CreateSourceFill (0, false, 76, 214);
    EXPECT_TRUE (none.isColour());
    EXPECT_EQ (none.colour, SchemeColour (ColourScheme::normal));

    const auto one = StripPanel::CreateSourceFill (1u << 2, false, 76, 214);
    EXPECT_TRUE (one.isColour());
    EXPECT_EQ (one.colour, Channel (2));

    const auto two = StripPanel::CreateSourceFill (0b1001, false, 76, 214);
    ASSERT_TRUE (two.isGradient());
    const auto& g = *two.gradient;
    EXPECT_EQ (g.point1, juce::Point<float> (76.0f, 214.0f));
    EXPECT_EQ (g.point2, juce::Point<float> (0.0f, 0.0f));
    EXPECT_FALSE (g.isRadial);
    // Exact matches at 0.45 and 0.55 mean each colour holds flat over most of its half, and only
    // the narrow stretch between them can blend.
    EXPECT_EQ (g.getColourAtPosition (0.45), Channel (0));
    EXPECT_EQ (g.getColourAtPosition (0.55), Channel (3));
    EXPECT_EQ (g.getColourAtPosition (0.0), Channel (0));
    EXPECT_EQ (g.getColourAtPosition (1.0), Channel (3));
}

// Three bits put one colour in each third. Five bits show only bits 0 to 3, one per quarter, and
// the last colour still holds at position 1.0.
TEST_F (StripPanelTests, ThreeAndFourColoursUseTheirStops)
{
    const auto three = StripPanel::CreateSourceFill (0b111, false, 10, 10);
    ASSERT_TRUE (three.isGradient());
    EXPECT_EQ (three.gradient->getColourAtPosition (0.3), Channel (0));
    EXPECT_EQ (three.gradient->getColourAtPosition (0.5), Channel (1));
    EXPECT_EQ (three.gradient->getColourAtPosition (0.7), Channel (2));

    // Only the first four inputs count.
    const auto five = StripPanel::CreateSourceFill (0b11111, false, 10, 10);
    ASSERT_TRUE (five.isGradient());
    EXPECT_EQ (five.gradient->getColourAtPosition (0.2), Channel (0));
    EXPECT_EQ (five.gradient->getColourAtPosition (0.4), Channel (1));
    EXPECT_EQ (five.gradient->getColourAtPosition (0.6), Channel (2));
    EXPECT_EQ (five.gradient->getColourAtPosition (0.8), Channel (3));
    EXPECT_EQ (five.gradient->getColourAtPosition (1.0), Channel (3));
}

TEST_F (StripPanelTests, DimmingMovesTowardTheBackground)
{
    // A dimmed fill is the channel colour moved 70 percent of the way toward the background
    // colour.
    const auto dimmed = StripPanel::CreateSourceFill (1, true, 10, 10);
    EXPECT_EQ (dimmed.colour, Channel (0).interpolatedWith (SchemeColour (ColourScheme::background), 0.7f));

    // Inputs beyond the colour table reuse its colours instead of reading past it.
    EXPECT_EQ (StripPanel::CreateSourceFill (1u << 31, false, 10, 10).colour, Channel (7));
}

// The armed fill is radial. Its centre is a third of the way into the strip, at (76/3, 214/3), its
// edge reaches the origin, and it is white at the centre.
TEST_F (StripPanelTests, ArmedGlowsFromWhiteToRed)
{
    const auto armed = StripPanel::CreateArmedFill (76, 214);
    ASSERT_TRUE (armed.isGradient());
    EXPECT_TRUE (armed.gradient->isRadial);
    EXPECT_EQ (armed.gradient->point1, juce::Point<float> (76.0f / 3.0f, 214.0f / 3.0f));
    EXPECT_EQ (armed.gradient->point2, juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (armed.gradient->getColourAtPosition (0.0), juce::Colours::white);
    EXPECT_EQ (armed.gradient->getColourAtPosition (0.7), juce::Colour (0xFFFFFF00));
    EXPECT_EQ (armed.gradient->getColourAtPosition (1.0), juce::Colour (0xFFFF0000));
}
} // namespace
} // namespace Work
