/*
 * Checks the input-channel and mix-bus strip rows against the pixel layout they produce at button
 * size 100, and checks how they are wired. Input strips arm through their punch-in button's tick
 * and post record commands that a looper harness then executes. Bus strips are laid out next to a
 * loop row built first, so that their meters, effect button and height can be compared with the
 * row. A last test covers how bus volume is clamped to 0..127 and how a reset reaches the level
 * target.
 */
#include "ui/strips/StripsGuiFixture.h"

#include "engine/looper/LooperHarness.h"
#include "ui/look/ColourScheme.h"
#include "ui/strips/InputChannelsComponent.h"
#include "ui/strips/LoopChannelsComponent.h"
#include "ui/widgets/MidiSlider.h"
#include "ui/strips/MixBusesComponent.h"
#include "ui/strips/StripButtons.h"
#include "ui/widgets/VumeterComponent.h"

namespace Work
{
namespace
{
using R = juce::Rectangle<int>;
using InputStripsTests = Testing::StripsGuiTest;

TEST_F (InputStripsTests, TwoMonoStripsWithoutFrame)
{
    InputChannelsComponent inputs (2, true, 0, 0, 1);
    inputs.LayoutForSize (100);

    EXPECT_FALSE (inputs.HasFrame());
    ASSERT_EQ (inputs.GetNumStrips(), 2);
    // Strips start 12 px from the left and step by 88 px, which is the 76 px strip plus a 12 px
    // gap. The 8 px above and below the 240 px strip give the 256 px height.
    EXPECT_EQ (inputs.GetStrip (0)->getBounds(), R (12, 8, 76, 240));
    EXPECT_EQ (inputs.GetStrip (1)->getBounds(), R (100, 8, 76, 240));
    // 188 is the second strip's x of 100, plus its 76 px width, plus a 12 px margin.
    EXPECT_EQ (inputs.getWidth(), 188);
    EXPECT_EQ (inputs.getHeight(), 256);

    EXPECT_EQ (inputs.GetStrip (1)->GetColour(), ColourScheme::GetInstance()->channelColours[1]);
    EXPECT_EQ (inputs.GetStrip (1)->GetNumMeters(), 1);
    // The button bounds are relative to the strip: a 50 px square centred in 76 px, so (76 - 50) /
    // 2 = 13.
    EXPECT_EQ (inputs.GetStrip (1)->GetButton().getBounds(), R (13, 150, 50, 50));
    // A single-strip component built with last argument 0 reports a frame, unlike the two-strip
    // one above.
    EXPECT_TRUE (InputChannelsComponent (1, true, 0, 0, 0).HasFrame());
}

TEST_F (InputStripsTests, RecordStateArmsTheStripWithItsButton)
{
    InputChannelsComponent inputs (2, true, 0, 0, 1);
    inputs.LayoutForSize (100);
    auto& strip = *inputs.GetStrip (1);
    // Column 3 lies on the strip's left border, where the fill shows the strip colour while idle.
    const auto idle = Testing::PixelOf (strip, 3, 120);
    EXPECT_EQ (idle, strip.GetColour());

    // Only strip 1's button is set. The strip itself is not armed until that button's tick runs.
    inputs.SetRecordToggle (1, true);
    EXPECT_TRUE (strip.GetButton().state.load());
    EXPECT_FALSE (inputs.GetStrip (0)->GetButton().state.load());

    strip.GetButton().GuiTimerCallback (juce::Time (1000), 0); // the button's tick refreshes and arms
    EXPECT_TRUE (strip.IsArmed());
    EXPECT_NE (Testing::PixelOf (strip, 3, 120), idle);

    // An input index with no strip is ignored; the call only has to return.
    inputs.SetRecordToggle (5, true); // no strip records from input 5
}

TEST_F (InputStripsTests, PunchInPostsForItsInputAndCursor)
{
    Testing::LooperHarness harness;
    InputChannelsComponent inputs (2, true, 0, 0, 1);
    auto& button = inputs.GetStrip (1)->GetButton();

    // The GUI toggle is only queued here. PreAudioCallback must run on a thread marked as the
    // audio callback to post the command, and the harness blocks then execute it.
    button.ToggleFromGui (harness.Now());
    {
        ScopedAudioCallbackThread audioThread;
        button.PreAudioCallback();
    }
    harness.Run (2);

    // The first punch-in on an empty Part starts the transport and records input 1.
    EXPECT_TRUE (harness.looper->IsPlaying());
    // Bit 1 of the snapshot word matches the strip's input index 1.
    EXPECT_EQ (harness.Word (TornavelLooper::SnapshotRecordingInputs), 1u << 1);
}

TEST_F (InputStripsTests, StereoInputHasTwoMeters)
{
    InputChannelsComponent inputs (1, false, 0, 0, 1);
    inputs.LayoutForSize (100);
    auto& strip = *inputs.GetStrip (0);
    ASSERT_EQ (strip.GetNumMeters(), 2);
    // The 13 px gap is 0.18 of the 76 px strip width, truncated.
    EXPECT_EQ (strip.GetMeter (1).getX() - strip.GetMeter (0).getRight(), 13);
}

//==============================================================================
using MixBusTests = Testing::StripsGuiTest;

TEST_F (MixBusTests, OneBusOfTheApplication)
{
    // The loop row is built first with one bus, so the bus strip's height and control positions
    // can be compared with it.
    LoopChannelsComponent loops (8, 1, true, true, true, 1);
    loops.LayoutForSize (100);
    MixBusesComponent buses (1);
    buses.LayoutForSize (100);

    ASSERT_EQ (buses.GetNumStrips(), 1);
    auto& strip = *buses.GetStrip (0);
    EXPECT_FALSE (strip.ShowsName());
    EXPECT_EQ (strip.GetToMainButton(), nullptr);
    EXPECT_EQ (strip.getBounds(), R (12, 7, 76, 274));
    // One bus gives a 12 px margin, the 76 px strip and another 12 px margin.
    EXPECT_EQ (buses.getWidth(), 100);
    EXPECT_EQ (buses.getHeight(), loops.getHeight());

    // Meters and slider line up with the first loop strip's.
    EXPECT_EQ (strip.GetMeter (0).getY(), loops.GetStrip (0)->GetMeter (0).getY());
    EXPECT_EQ (strip.GetEffectButton().getBounds(), loops.GetStrip (0)->GetPanSlider()->getBounds());
    EXPECT_FALSE (strip.GetVolumeSlider().isEnabled());

    // The only strip is the main bus, which has no to-main button, so these calls must change
    // nothing.
    buses.SetToMainState (0, true); // no strip with a to-main button: nothing happens
    buses.ResetToMainButtons();
}

TEST_F (MixBusTests, ThreeBusesPutTheMainBusLast)
{
    LoopChannelsComponent loops (8, 1, true, true, true, 3);
    loops.LayoutForSize (100);
    MixBusesComponent buses (3);
    buses.LayoutForSize (100);

    const int w = buses.GetStrip (0)->getWidth();
    EXPECT_EQ (buses.GetStrip (1)->getX(), 12);
    EXPECT_EQ (buses.GetStrip (2)->getX(), 12 + w + 12);
    // Strips 1 and 2 come first, at 12 and 12 + w + 12. The main bus, strip 0, follows after an
    // extra gap of one sixteenth of the loop row's height.
    EXPECT_EQ (buses.GetStrip (0)->getX(), 12 + 2 * (w + 12) + loops.getHeight() / 16);
    EXPECT_EQ (buses.getWidth(), buses.GetStrip (0)->getRight() + 12);

    EXPECT_TRUE (buses.GetStrip (0)->ShowsName());
    EXPECT_EQ (buses.GetStrip (0)->GetToMainButton(), nullptr);
    ASSERT_NE (buses.GetStrip (1)->GetToMainButton(), nullptr);

    // Index 0 reaches strip 1, the first strip after the main bus.
    buses.SetToMainState (0, true);
    EXPECT_TRUE (buses.GetStrip (1)->GetToMainButton()->state.load());
    buses.SetToMainState (-1, true);
    // Index 2 would be a fourth strip, so strip 2 stays off. Index -1 above is ignored the same
    // way.
    buses.SetToMainState (2, true); // beyond the last strip: nothing
    EXPECT_FALSE (buses.GetStrip (2)->GetToMainButton()->state.load());
}

TEST_F (MixBusTests, VolumeLevelIsClampedToTheMidiScale)
{
    // Values above 127 clamp to 127, fractions truncate (99.9 gives 99), and negative values and
    // NaN give 0.
    EXPECT_EQ (MixBusComponent::ToLevel (130.0), 127);
    EXPECT_EQ (MixBusComponent::ToLevel (99.9), 99);
    EXPECT_EQ (MixBusComponent::ToLevel (-3.0), 0);
    EXPECT_EQ (MixBusComponent::ToLevel (std::nan ("")), 0);

    MixBusComponent strip (0, false);
    ControlChangeVolumeListener target;
    strip.SetLevelTarget (&target);
    strip.GetVolumeSlider().setValue (90.0, juce::sendNotificationSync);
    EXPECT_EQ (target.GetVolume(), 90);

    // The reset reaches the level target through the slider's tick.
    strip.ResetVolume();
    strip.GetVolumeSlider().GuiTimerCallback (juce::Time(), 0);
    // Runs the message loop for up to 20 ms, so anything the tick posted is delivered before the
    // checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ ((int) strip.GetVolumeSlider().getValue(), 127);
    EXPECT_EQ (target.GetVolume(), 127);
}
} // namespace
} // namespace Work
