/*
 * Exercises the loop-channel row: its strip and cursor-button layout at button size 100, the
 * cursor word whose changes are drawn only on the row's GUI tick, and the forwarding of
 * per-channel states to strips. It also covers the sliders, learn mode and bus selectors. The row
 * draws the cursor word of whichever looper exists and falls back to its own word otherwise, which
 * is why many tests call Tick before checking positions. The last fixture adds a running looper
 * harness. Presses there go from command objects through the audio pre-callback into the looper,
 * and come back as the cursor word and the mute and solo masks.
 */
#include "ui/strips/StripsGuiFixture.h"

#include "engine/looper/LooperHarness.h"
#include "ui/look/ColourScheme.h"
#include "ui/strips/LoopChannelsComponent.h"
#include "ui/widgets/MidiSlider.h"
#include "ui/strips/StripButtons.h"
#include "ui/strips/StripPanel.h"
#include "ui/widgets/VumeterComponent.h"

namespace Work
{
namespace
{
using R = juce::Rectangle<int>;

// Packs four bytes little-endian, with b0 in the lowest byte, keeping only the low eight bits of
// each argument; Word (0, 0, 8, 0) is 0x00080000.
uint32_t Word (int b0, int b1, int b2, int b3)
{
    return (uint32_t) (b0 & 0xFF) | ((uint32_t) (b1 & 0xFF) << 8) | ((uint32_t) (b2 & 0xFF) << 16) |
           ((uint32_t) (b3 & 0xFF) << 24);
}

class LoopChannelsTests : public Testing::StripsGuiTest
{
protected:
    /** The application's row: eight mono strips with volume and pan, one bus, one cursor. */
    std::unique_ptr<LoopChannelsComponent> MakeRow (int size = 100)
    {
        auto row = std::make_unique<LoopChannelsComponent> (8, 1, true, true, true, 1);
        row->LayoutForSize (size);
        return row;
    }

    // The row picks up cursor-word changes and moves its buttons only in this timer callback.
    void Tick (LoopChannelsComponent& row) { row.GuiTimerCallback (juce::Time(), 0); }

    // Returns the x of the backward and forward cursor buttons as one point, so both positions can
    // be compared at once.
    static juce::Point<int> Buttons (LoopChannelsComponent& row)
    {
        return { row.GetCursorButton (0)->getX(), row.GetCursorButton (1)->getX() };
    }
};

TEST_F (LoopChannelsTests, LayoutFollowsTheButtonSize)
{
    auto row = MakeRow (100);

    ASSERT_EQ (row->GetNumStrips(), 8);

    // Strip i sits at 12 + 88 i: a 76 px strip plus a 12 px gap. The cursor buttons below span
    // strip 0, and button 1 ends at the strip's right edge (56 + 32 = 88).
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (row->GetStrip (i)->getBounds(), R (12 + 88 * i, 7, 76, 274)) << i;

    // Cursor buttons of 0.32 s x 0.21 s at the edges of strip 0, below the strips.
    EXPECT_EQ (row->GetCursorButton (0)->getBounds(), R (12, 288, 32, 21));
    EXPECT_EQ (row->GetCursorButton (1)->getBounds(), R (56, 288, 32, 21));
    EXPECT_TRUE (row->GetCursorButton (0)->isVisible());

    // Strip 7 starts at 12 + 7 × 88 = 628, and the width adds the 76 px strip and 38 px more. The
    // height is the button row's top at 288, plus the 21 px buttons, plus a 7 px margin.
    EXPECT_EQ (row->getWidth(), 628 + 76 + 38);
    EXPECT_EQ (row->getHeight(), 21 + 7 + 288);
}

TEST_F (LoopChannelsTests, InitialWordPutsTheCursorOnTheFirstChannel)
{
    auto row = MakeRow();
    // A fresh row's word has 8 in byte 2 and zero elsewhere. The drawn word starts equal to it, so
    // no redraw is pending.
    EXPECT_EQ (row->GetCursorWord(), Word (0, 0, 8, 0));
    EXPECT_EQ (row->GetDrawnCursorWord(), row->GetCursorWord());
    EXPECT_TRUE (row->IsCursorChannelAtMost (8));
    EXPECT_FALSE (row->IsCursorChannelAtMost (7));
}

TEST_F (LoopChannelsTests, CursorFrameFollowsTheWordOnTheNextTick)
{
    auto row = MakeRow();
    const auto strip3 = row->GetStrip (3)->getBounds();

    row->SetCursorChannel (0, 3);
    // SetCursorChannel only changes the word. The buttons stay over strip 0, at 12 and 88 - 32 =
    // 56, until the tick.
    EXPECT_EQ (Buttons (*row), juce::Point<int> (12, 56)); // nothing moves before the tick

    Tick (*row);
    EXPECT_EQ (row->GetDrawnCursorWord(), row->GetCursorWord());
    EXPECT_EQ (Buttons (*row), juce::Point<int> (strip3.getX(), strip3.getRight() - 32));
    EXPECT_EQ (row->GetStrip (3)->getBounds(), strip3); // only byte 0 changed: no strip moves

    // The frame is drawn in the gap left of the cursor's strip.
    EXPECT_EQ (Testing::PixelOf (*row, strip3.getX() - 5, 150), juce::Colour (0xFFFFFF00));
    // The gap pixel left of strip 3 carries the frame colour, and the one left of strip 0 no
    // longer does, so the old frame is erased.
    EXPECT_NE (Testing::PixelOf (*row, 12 - 5, 150), juce::Colour (0xFFFFFF00));
}

TEST_F (LoopChannelsTests, StepsFollowTheCursorRules)
{
    auto row = MakeRow();

    // Starting from channel 7: the step with last argument false stays on 7, the same step with it
    // true moves to 0, and the step with second argument false then goes from 0 back to 7.
    row->SetCursorChannel (0, 7);
    row->StepCursor (0, true, true, false);
    EXPECT_EQ (row->GetCursors().GetCursorChannel (0), 7);
    row->StepCursor (0, true, true, true);
    EXPECT_EQ (row->GetCursors().GetCursorChannel (0), 0);
    row->StepCursor (0, false, true, false);
    EXPECT_EQ (row->GetCursors().GetCursorChannel (0), 7);

    row->PlaceCursor (0, 2, true, false);
    EXPECT_EQ (row->GetCursors().GetCursorChannel (0), 3);
}

TEST_F (LoopChannelsTests, MovingTheRangeBoundaryOpensAGapBetweenTheRanges)
{
    auto row = MakeRow();
    const int x4 = row->GetStrip (4)->getX();

    // Byte 0 puts the cursor on channel 1, and byte 2 goes from its initial 8 to 4. Strips 4
    // onward shift right by 48 px, while strips 0 to 3 keep their places.
    row->GetCursors().Set (Word (1, 255, 4, 8));
    Tick (*row);

    EXPECT_EQ (row->GetStrip (3)->getX(), 12 + 3 * 88);
    EXPECT_EQ (row->GetStrip (4)->getX(), x4 + 48);
    EXPECT_EQ (row->GetStrip (7)->getX(), 12 + 7 * 88 + 48);
    EXPECT_EQ (Buttons (*row).x, row->GetStrip (1)->getX());
}

TEST_F (LoopChannelsTests, CursorWithoutAStripShowsNoButtons)
{
    auto row = MakeRow();

    // Each value lies outside strips 0 to 7, either negative or past the end.
    for (int channel : { -1, 8, 100 })
    {
        row->SetCursorChannel (0, channel);
        Tick (*row);
        EXPECT_FALSE (row->GetCursorButton (0)->isVisible()) << channel;
        EXPECT_FALSE (row->GetCursorButton (1)->isVisible()) << channel;
        // Painting here checks that the paint path copes with a cursor channel that has no strip.
        Testing::PixelOf (*row, 10, 10); // paints without a strip to frame
    }

    row->SetCursorChannel (0, 2);
    Tick (*row);
    EXPECT_TRUE (row->GetCursorButton (0)->isVisible());
}

TEST_F (LoopChannelsTests, AfterTheLoopResetTheCursorsAreRepositionedOnTheNextTick)
{
    auto row = MakeRow();
    row->SetCursorChannel (0, 5);
    Tick (*row);

    // The loop reset normalises the word (with the callback held out), then asks for the redraw.
    row->GetCursors().NormalizeCursors();
    // RedrawCursors sets the drawn word to Word (255, 255, 8, 0), which differs from the current
    // word. The next tick therefore moves the buttons from strip 5 back onto strip 0.
    row->RedrawCursors();
    EXPECT_EQ (row->GetCursors().GetCursorChannel (0), 0);
    EXPECT_EQ (row->GetDrawnCursorWord(), Word (255, 255, 8, 0));

    Tick (*row);
    EXPECT_EQ (Buttons (*row), juce::Point<int> (12, 56));

    // The looper normalises the word itself; RedrawCursors only forces the redraw.
    row->SetCursorChannel (0, 0);
    // Even with the word unchanged, RedrawCursors marks the drawn word stale, and one tick makes
    // the two equal again.
    row->RedrawCursors();
    EXPECT_NE (row->GetDrawnCursorWord(), row->GetCursorWord());
    Tick (*row);
    EXPECT_EQ (row->GetDrawnCursorWord(), row->GetCursorWord());
}

TEST_F (LoopChannelsTests, ForwardersReachTheStrips)
{
    auto row = MakeRow();

    // Each forwarder targets a different strip, so a call that reached the wrong strip would show
    // in the checks below.
    row->SetChannelSourceMask (2, 0b11);
    row->SetChannelArmed (3, true);
    row->SetChannelDimmed (4, true);
    row->SetMuteToggle (5, true);
    row->SetSoloToggle (6, true);

    EXPECT_EQ (row->GetStrip (2)->GetSourceMask(), 0b11u);
    EXPECT_TRUE (row->GetStrip (3)->IsArmed());
    EXPECT_TRUE (row->GetStrip (4)->IsDimmed());
    EXPECT_TRUE (row->GetStrip (5)->GetMuteButton().state.load());
    EXPECT_TRUE (row->GetStrip (6)->GetSoloButton().state.load());
    EXPECT_FALSE (row->GetStrip (6)->GetMuteButton().state.load());

    // Indices without a strip are ignored.
    row->SetChannelArmed (8, true);
    // Indices 8 and -1, and strip index 9 for the bus, lie outside the eight strips; these calls
    // only have to return.
    row->SetChannelSourceMask (-1, 1);
    row->SelectBus (9, 0);
}

TEST_F (LoopChannelsTests, StripFillShowsSourcesArmingAndDimming)
{
    auto row = MakeRow();
    auto& strip = *row->GetStrip (0);
    const int y = strip.getHeight() / 2; // the panel's left border, beside the window
    const auto pixel = [&] { return Testing::PixelOf (strip, 3, y); };

    // With no source mask the border shows the scheme's normal colour. Setting bit 0 of the mask
    // switches it to channel colour 0.
    EXPECT_EQ (pixel(), SchemeColour (ColourScheme::normal));

    strip.SetSourceMask (1);
    EXPECT_EQ (pixel(), ColourScheme::GetInstance()->channelColours[0]);

    strip.SetDimmed (true);
    const auto dimmed = pixel();
    EXPECT_NE (dimmed, ColourScheme::GetInstance()->channelColours[0]);

    strip.SetArmed (true);
    const auto armedAndDimmed = pixel();
    strip.SetDimmed (false);
    // Once armed, the fill no longer changes with dimming, and armed-and-dimmed differs from
    // dimmed alone.
    EXPECT_EQ (pixel(), armedAndDimmed); // dimming does not touch the armed glow
    EXPECT_NE (armedAndDimmed, dimmed);
}

TEST_F (LoopChannelsTests, SlidersResetAndStartDisabled)
{
    auto row = MakeRow();
    auto* volume = row->GetStrip (0)->GetVolumeSlider();
    auto* pan = row->GetStrip (0)->GetPanSlider();
    ASSERT_NE (volume, nullptr);
    ASSERT_NE (pan, nullptr);
    EXPECT_FALSE (volume->isEnabled());
    EXPECT_FALSE (pan->isEnabled());

    volume->SetValueFromMidi (10);
    pan->SetValueFromMidi (100);
    // ResetSliders takes effect through each slider's tick, bringing volume back to 127 and pan to
    // 64 from the MIDI values set above.
    row->ResetSliders();
    volume->GuiTimerCallback (juce::Time(), 0);
    pan->GuiTimerCallback (juce::Time(), 0);
    EXPECT_EQ ((int) volume->getValue(), 127);
    EXPECT_EQ ((int) pan->getValue(), 64);
}

TEST_F (LoopChannelsTests, LearnModeReachesEveryCommand)
{
    auto row = MakeRow();
    row->SetMidiLearnMode (true);

    auto& strip = *row->GetStrip (7);
    // The strip's own flag, every control inside the strip and the row's cursor buttons all follow
    // the row's learn mode.
    EXPECT_TRUE (strip.learnModeEnabled);
    EXPECT_TRUE (strip.GetMuteButton().learnModeEnabled);
    EXPECT_TRUE (strip.GetSoloButton().learnModeEnabled);
    EXPECT_TRUE (strip.GetVolumeSlider()->learnModeEnabled);
    EXPECT_TRUE (strip.GetPanSlider()->learnModeEnabled);
    EXPECT_TRUE (row->GetCursorButton (1)->learnModeEnabled);

    row->SetMidiLearnMode (false);
    EXPECT_FALSE (strip.GetMuteButton().learnModeEnabled);
    EXPECT_FALSE (row->GetCursorButton (0)->learnModeEnabled);
}

TEST_F (LoopChannelsTests, BusSelectorsShowTheSelectedBus)
{
    // Two strips with three buses and no volume or pan, so each strip gets three bus selectors.
    LoopChannelsComponent row (2, 1, true, false, false, 3);
    row.LayoutForSize (100);
    auto& strip = *row.GetStrip (1);
    ASSERT_EQ (strip.GetNumBusSelectors(), 3);
    EXPECT_TRUE (strip.GetBusSelector (0).state.load()); // every strip starts on bus 0

    // SelectBus moves strip 1 to bus 2 and turns off its bus-0 selector, without touching strip 0.
    row.SelectBus (1, 2);
    EXPECT_FALSE (strip.GetBusSelector (0).state.load());
    EXPECT_TRUE (strip.GetBusSelector (2).state.load());
    EXPECT_TRUE (row.GetStrip (0)->GetBusSelector (0).state.load());

    row.ResetBusSelectors();
    EXPECT_TRUE (strip.GetBusSelector (0).state.load());
    EXPECT_FALSE (strip.GetBusSelector (2).state.load());
}

TEST_F (LoopChannelsTests, FollowsWhicheverLooperExists)
{
    auto row = MakeRow();

    {
        // The harness is created after the row, yet the next tick makes the row follow the harness
        // looper's cursor on channel 4.
        Testing::LooperHarness harness; // the looper comes after the row
        harness.looper->GetCursors().SetCursorChannel (0, 4);
        Tick (*row);
        EXPECT_EQ (Buttons (*row).x, row->GetStrip (4)->getX());
    }

    // After the harness is destroyed, the tick falls back to the row's own word, whose cursor is
    // still on channel 0.
    Tick (*row); // the looper is gone: back to the row's own word
    EXPECT_EQ (Buttons (*row).x, row->GetStrip (0)->getX());
}

//==============================================================================
/** The row with a running looper: presses go through the command objects into the
    looper's command ring, and the looper's cursor word is the row's. */
class LoopChannelsWithLooperTests : public LoopChannelsTests
{
protected:
    // The press is queued from the GUI at the harness's current time, then posted and executed.
    void Press (MidiCommands::SimpleCommand& command)
    {
        command.TriggerFromGui (harness.Now());
        RunPreAudio (command);
    }

    void Toggle (MidiCommands::ToggleCommand& command)
    {
        command.ToggleFromGui (harness.Now());
        RunPreAudio (command);
    }

    // PreAudioCallback must run on a thread marked as the audio callback. The scope ends before
    // the harness runs the looper blocks that execute the posted command.
    void RunPreAudio (PreAudioCallbackClient& client)
    {
        {
            ScopedAudioCallbackThread audioThread;
            client.PreAudioCallback();
        }

        harness.Run();
    }

    // Constructed with the fixture, before each test's MakeRow, so the row shares this looper's
    // cursors from the start.
    Testing::LooperHarness harness;
};

TEST_F (LoopChannelsWithLooperTests, TheRowDrawsTheLoopersCursorWord)
{
    auto row = MakeRow();
    // The row's cursors object is the looper's own, compared by address.
    EXPECT_EQ (&row->GetCursors(), &harness.looper->GetCursors());
}

TEST_F (LoopChannelsWithLooperTests, ButtonsPostTheirLooperCommands)
{
    auto row = MakeRow();

    Press (*row->GetCursorButton (1)); // forward: command 1010
    EXPECT_EQ (harness.Cursor(), 1);

    Press (*row->GetCursorButton (0)); // backward
    // From channel 1, two backward steps reach 0 and then wrap to 7.
    Press (*row->GetCursorButton (0)); // and past the first channel onto the last
    EXPECT_EQ (harness.Cursor(), 7);

    Press (*row->GetStrip (5)); // a click on a strip: command 1011
    EXPECT_EQ (harness.Cursor(), 5);

    Toggle (row->GetStrip (2)->GetMuteButton()); // command 1012, toggle
    // The mute and solo masks hold one bit per channel index.
    EXPECT_EQ (harness.looper->GetMuteMask(), 1u << 2);

    Toggle (row->GetStrip (6)->GetSoloButton()); // command 1013
    EXPECT_EQ (harness.looper->GetSoloMask(), 1u << 6);

    Tick (*row);
    // After a tick the buttons follow the looper's cursor, last set to channel 5 by the strip
    // click.
    EXPECT_EQ (Buttons (*row).x, row->GetStrip (5)->getX());
}
} // namespace
} // namespace Work
