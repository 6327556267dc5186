/*
 * Tests the fade label against a fake clock that SetUp installs and TearDown removes. SetText
 * takes its fade start from that clock, but the colour changes only on timer ticks. Each tick
 * interpolates from highlight to normal over the fade time, and once the fade has finished, ticks
 * leave the colour alone.
 */
#include "ui/GuiTestSupport.h"

#include "core/NowMs.h"
#include "ui/widgets/FadeLabelComponent.h"

namespace Work::Testing
{
namespace
{
// The time FakeClock returns. Tests set it before SetText so they know when each fade starts.
int64_t fakeNowMs = 0;
int64_t FakeClock() noexcept { return fakeNowMs; }

class FadeLabelTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        fakeNowMs = 10000;
        SetClockForTesting (&FakeClock);
    }

    void TearDown() override
    {
        // Removed before the base teardown, so no later test reads this file's fake time.
        SetClockForTesting (nullptr);
        GuiTest::TearDown();
    }

    juce::Colour TextColour() { return label.GetLabel().findColour (juce::Label::textColourId); }

    void TickAt (int64_t ms) { label.GuiTimerCallback (juce::Time (ms), 0); }

    const juce::Colour highlight { 0xFFFFFF00 }, normal { 0xFF543536 }, background { 0xFF1A0001 };
    // The last argument is the fade length in ms: the colour is half-mixed 500 ms after the start
    // and normal past 1000.
    FadeLabelComponent label { highlight, normal, background, 1000 };
};

TEST_F (FadeLabelTest, FadesFromHighlightToNormalOverTheFadeTime)
{
    EXPECT_TRUE (label.IsFinished());
    EXPECT_EQ (TextColour(), normal);

    label.SetText ("hello");
    EXPECT_EQ (label.GetLabel().getText(), "hello");
    EXPECT_EQ (TextColour(), normal); // unchanged until the next tick

    TickAt (10000);
    EXPECT_EQ (TextColour(), highlight);

    TickAt (10500);
    // 10500 is 500 of the 1000 ms after the start at 10000, so the mix is 0.5.
    EXPECT_EQ (TextColour(), highlight.interpolatedWith (normal, 0.5f));
    EXPECT_FALSE (label.IsFinished());

    TickAt (10999);
    EXPECT_NE (TextColour(), normal);
    TickAt (11001);
    EXPECT_EQ (TextColour(), normal);
    EXPECT_TRUE (label.IsFinished());

    // Settled: later ticks leave the colour alone.
    label.GetLabel().setColour (juce::Label::textColourId, juce::Colours::blue);
    TickAt (12000);
    EXPECT_EQ (TextColour(), juce::Colours::blue);
}

TEST_F (FadeLabelTest, NewTextsRestartTheFade)
{
    label.SetText ("one");
    TickAt (10600);

    // The new start is 10700, so the fade now ends after 11700, not after 11000.
    fakeNowMs = 10700;
    label.SetText (nullptr);
    EXPECT_TRUE (label.GetLabel().getText().isEmpty());
    TickAt (10700);
    EXPECT_EQ (TextColour(), highlight);
    TickAt (11600);
    EXPECT_FALSE (label.IsFinished());
    TickAt (11701);
    EXPECT_TRUE (label.IsFinished());
}

TEST_F (FadeLabelTest, LabelFillsTheComponentInABoldFontOfItsHeight)
{
    label.setSize (200, 24);
    EXPECT_EQ (label.GetLabel().getBounds(), juce::Rectangle<int> (0, 0, 200, 24));
    EXPECT_FLOAT_EQ (label.GetLabel().getFont().getHeight(), 24.0f);
    EXPECT_TRUE (label.GetLabel().getFont().isBold());
    EXPECT_EQ (label.GetLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label.GetLabel().findColour (juce::Label::backgroundColourId), background);

    label.SetJustificationType (juce::Justification::centredLeft);
    EXPECT_EQ (label.GetLabel().getJustificationType(), juce::Justification::centredLeft);
}
} // namespace
} // namespace Work::Testing
