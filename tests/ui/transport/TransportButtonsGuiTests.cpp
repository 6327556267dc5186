/*
 * Checks that each transport button, pressed from the GUI and then run on the audio thread, has
 * the same effect as posting its looper command directly. Outcome holds the notification codes and
 * texts of the last two blocks and the snapshot words. RunOneBlock fills an Outcome from a
 * LooperHarness. PressAndRunAction triggers a button and then runs PreAudioCallback under a
 * ScopedAudioCallbackThread. Further tests cover the timing of start/stop presses, the direction
 * control change, the kinds of undo request, and how button images are rendered at the set size.
 */
#include "engine/loops/Part.h"
#include "ui/GuiTestSupport.h"
#include "ui/transport/TransportButtons.h"
#include "ui/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Work
{
namespace
{
using Testing::LooperHarness;
using Testing::StoppedWithMainLoop;

/** What one block of the looper shows after a press. */
struct Outcome
{
    // Notification codes from the blocks read, in the order they were pushed.
    std::vector<int> codes;
    // Texts pushed during the same blocks.
    std::vector<std::string> texts;
    // The harness's snapshot words after the last block.
    std::vector<uint32_t> snapshot;

    // Two outcomes are equal only when all three parts match, so a command that changes nothing
    // but the snapshot still differs from doing nothing.
    bool operator== (const Outcome& other) const
    {
        return codes == other.codes && texts == other.texts && snapshot == other.snapshot;
    }
};

// Lets gtest print an Outcome readably in failure messages.
void PrintTo (const Outcome& o, std::ostream* os)
{
    *os << "codes " << testing::PrintToString (o.codes) << ", texts " << testing::PrintToString (o.texts)
        << ", snapshot " << testing::PrintToString (o.snapshot);
}

// Runs two blocks and treats the last two per-block entries of notifications and texts as those
// two blocks. The snapshot is read after the second block.
Outcome RunOneBlock (LooperHarness& harness)
{
    harness.Run (2);
    Outcome outcome;

    for (int b = (int) harness.notifications.size() - 2; b < (int) harness.notifications.size(); ++b)
    {
        for (auto& n : harness.notifications[(size_t) b])
            outcome.codes.push_back (n.code);

        for (auto& t : harness.texts[(size_t) b])
            outcome.texts.push_back (t);
    }

    outcome.snapshot.assign (std::begin (harness.snapshot.words), std::end (harness.snapshot.words));
    return outcome;
}

/** Presses the button as the mouse does and runs its queued action as the audio device does. */
void PressAndRunAction (MidiCommands::MidiGuiListener& button)
{
    // SimpleCommand and ToggleCommand are tried in turn, both with press time 1000. A listener of
    // any other kind gets no press, only the audio callback.
    if (auto* simple = dynamic_cast<MidiCommands::SimpleCommand*> (&button))
        simple->TriggerFromGui (1000);
    else if (auto* toggle = dynamic_cast<MidiCommands::ToggleCommand*> (&button))
        toggle->ToggleFromGui (1000);

    // The press is only queued on the GUI side. PreAudioCallback, run as if on the audio thread,
    // is the step whose effect the cases compare with a direct post.
    const ScopedAudioCallbackThread audioThread;
    button.PreAudioCallback();
}

class TransportButtonsTests : public Testing::GuiTest
{
};

// One row of the table: a label for SCOPED_TRACE, a factory for the button, and the equivalent
// direct post.
struct ActionCase
{
    const char* name;
    std::function<std::unique_ptr<MidiCommands::MidiGuiListener>()> makeButton;
    std::function<void (LooperHarness&)> postDirectly;
};

TEST_F (TransportButtonsTests, EveryPressPostsItsLooperCommand)
{
    // Turns a looper call into a case's postDirectly, which hands the call to the harness's Post.
    const auto post = [] (auto function) { return [function] (LooperHarness& h) { h.Post (function); }; };

    const ActionCase cases[] = {
        { "start/stop", [] { return std::make_unique<StartStopButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostStartStop (1000, 0); }) },
        { "play/resync", [] { return std::make_unique<PlayResyncButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostPlayResync (1000, 0); }) },
        { "reset loops", [] { return std::make_unique<ResetLoopsButton> ("a", false, false); },
          post ([] (TornavelLooper& l) { return l.PostResetLoops(); }) },
        { "erase channel", [] { return std::make_unique<EraseChannelButton> ("a", false, 0); },
          post ([] (TornavelLooper& l) { return l.PostEraseChannel (0); }) },
        { "multiply", [] { return std::make_unique<MultiplyDurationButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostMultiplyDuration(); }) },
        { "add", [] { return std::make_unique<AddDurationButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostAddDuration(); }) },
        { "non-rhythmical", [] { return std::make_unique<NonRhythmicalLoopsButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostNonRhythmicalLoops(); }) },
        { "loop division", [] { return std::make_unique<LoopDivision1234Button> (2, "a", false); },
          post ([] (TornavelLooper& l) { return l.PostLoopDivision(); }) },
        { "undo", [] { return std::make_unique<UndoButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostUndo(); }) },
        { "redo", [] { return std::make_unique<RedoButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostRedo(); }) },
        { "direction", [] { return std::make_unique<ChangePlaybackDirectionButton> ("a", false); },
          post ([] (TornavelLooper& l) { return l.PostChangePlaybackDirection (2); }) },
        { "reset mix", [] { return std::make_unique<ResetMixButton> ("a", false); },
          [] (LooperHarness& h)
          {
              // The lambda returns true itself and does not pass on anything from PostResetMix.
              h.Post (
                  [] (TornavelLooper& l)
                  {
                      l.PostResetMix();
                      return true;
                  });
          } },
    };

    // Each case uses three fresh stopped harnesses with a main loop, one at a time: a baseline
    // with nothing posted, the direct post, and the button press. The press must match the direct
    // post, and the direct post must differ from the baseline, so a command with no visible effect
    // fails instead of passing trivially.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        Outcome nothing;
        {
            // Each harness lives only inside its braces, because each one installs the global
            // audio-data pool and two must not be alive together.
            auto harness = StoppedWithMainLoop();
            nothing = RunOneBlock (*harness);
        }

        Outcome direct;
        {
            auto harness = StoppedWithMainLoop();
            c.postDirectly (*harness);
            direct = RunOneBlock (*harness);
        }

        Outcome pressed;
        {
            auto harness = StoppedWithMainLoop();
            auto button = c.makeButton();
            PressAndRunAction (*button);
            pressed = RunOneBlock (*harness);
        }

        EXPECT_NE (direct, nothing);
        EXPECT_EQ (pressed, direct);
    }
}

// ResetMix is in the notification queue straight after PreAudioCallback, before any block has run,
// with both of its values zero.
TEST_F (TransportButtonsTests, TheResetMixButtonPushesANotificationNotACommand)
{
    auto harness = StoppedWithMainLoop();
    ResetMixButton button ("a", false);
    PressAndRunAction (button);

    // The notification is there before any block has run.
    auto* n = harness->looper->GetNextNotification();
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->code, TornavelLooper::NotifyResetMix);
    EXPECT_EQ (n->value1, 0);
    EXPECT_EQ (n->value2, 0);
}

/** The main loop's length after a stop pressed at offsetMs into the block, by
    button presses at the given offsets before one block. */
uint32_t MainLengthAfterStopPressedAt (std::initializer_list<int64_t> pressOffsets, bool useButton)
{
    // Punches in at time 0 and records for 20 blocks. It then stops either through button presses
    // at Now() plus each offset, all queued before one PreAudioCallback, or through a direct
    // StartStop. Thirty more blocks follow before the main loop length is read.
    LooperHarness harness;
    harness.PunchInOut (0);
    harness.Run (20);

    if (useButton)
    {
        StartStopButton button ("a", false);

        for (auto offset : pressOffsets)
            button.TriggerFromGui (harness.Now() + offset);

        const ScopedAudioCallbackThread audioThread;
        button.PreAudioCallback();
    }
    else
    {
        // The direct path uses only the last offset, which is the press time the button path is
        // expected to keep.
        harness.StartStop (*std::prev (pressOffsets.end()));
    }

    harness.Run (30);
    return harness.looper->GetCurrentPart().GetMainLoopLength();
}

// Stops at 1 and at 4 ms into the block must give different lengths. One press at 1 must match the
// direct stop at 1, and presses at 1 then 4 must match the direct stop at 4. Together these show
// the queued command carries the latest press time.
TEST_F (TransportButtonsTests, StartStopCarriesTheLatestPressTime)
{
    const auto early = MainLengthAfterStopPressedAt ({ 1 }, false);
    const auto late = MainLengthAfterStopPressedAt ({ 4 }, false);
    ASSERT_NE (early, late);

    EXPECT_EQ (MainLengthAfterStopPressedAt ({ 1 }, true), early);
    EXPECT_EQ (MainLengthAfterStopPressedAt ({ 1, 4 }, true), late);
}

// Each case first sets the direction with PostChangePlaybackDirection, using 1 for reversed and 0
// for forward, and checks it. It then sends a control-change value. Values 64 and 127 end reversed
// and 63 and 0 end forward from either starting state, so the value chooses the direction at a
// step between 63 and 64 instead of toggling.
TEST_F (TransportButtonsTests, TheDirectionFollowsALearntControlChangesValue)
{
    struct Case
    {
        int value;
        bool reversedBefore, reversedAfter;
    };

    // Starting from the state asked for tells the value from a toggle.
    for (auto c :
         { Case { 64, true, true }, Case { 127, false, true }, Case { 63, false, false }, Case { 0, true, false } })
    {
        SCOPED_TRACE (c.value);
        auto harness = StoppedWithMainLoop();
        harness->Post ([&] (TornavelLooper& l) { return l.PostChangePlaybackDirection (c.reversedBefore ? 1 : 0); });
        harness->Run (2);
        ASSERT_EQ (harness->looper->IsReversed(), c.reversedBefore);

        ChangePlaybackDirectionButton button ("a", false);
        button.ControlChangeFromMidi (1000, c.value);
        {
            const ScopedAudioCallbackThread audioThread;
            button.PreAudioCallback();
        }
        harness->Run (2);
        EXPECT_EQ (harness->looper->IsReversed(), c.reversedAfter);
    }
}

TEST_F (TransportButtonsTests, UndoPostsUndoForAnyKindOfRequest)
{
    // One harness at a time: each installs the global audio-data pool.
    Outcome direct;
    {
        auto harness = StoppedWithMainLoop();
        harness->Post ([] (TornavelLooper& l) { return l.PostUndo(); });
        direct = RunOneBlock (*harness);
    }

    // Request kinds 0, 1 and 2 given to Execute must each produce the same outcome as a direct
    // PostUndo.
    for (int kind : { 0, 1, 2 })
    {
        SCOPED_TRACE (kind);
        auto harness = StoppedWithMainLoop();
        UndoButton button ("a", false);
        {
            const ScopedAudioCallbackThread audioThread;
            button.Execute (kind, 1000);
        }
        EXPECT_EQ (RunOneBlock (*harness), direct);
    }
}

// The add step starts at 1 and accepts 12, while 0 is stored as 1. The image drawn for 0 must then
// equal the image for 1 pixel by pixel.
TEST_F (TransportButtonsTests, TheAddDurationButtonShowsTheStep)
{
    AddDurationButton button ("a", false);
    button.SetButtonSize (40, 40);
    EXPECT_EQ (button.GetValue(), 1);

    // juce::Image copies share pixel data, so createCopy is needed to keep the old picture after
    // SetValue redraws it.
    const auto imageOfOne = button.getNormalImage().createCopy();
    button.SetValue (12);
    EXPECT_EQ (button.GetValue(), 12);
    button.SetValue (0);
    EXPECT_EQ (button.GetValue(), 1);

    // Same text, same picture.
    const auto again = button.getNormalImage();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (again.getPixelAt (x, y), imageOfOne.getPixelAt (x, y));
}

// Divisions 1 to 4 give the counts separated by spaces. Values 0 and 5, outside that range, give
// an empty text.
TEST_F (TransportButtonsTests, TheDivisionTextsFollowTheDivision)
{
    EXPECT_EQ (LoopDivision1234Button::GetDivisionText (1), "1");
    EXPECT_EQ (LoopDivision1234Button::GetDivisionText (3), "1 2 3");
    EXPECT_EQ (LoopDivision1234Button::GetDivisionText (4), "1 2 3 4");
    EXPECT_TRUE (LoopDivision1234Button::GetDivisionText (0).isEmpty());
    EXPECT_TRUE (LoopDivision1234Button::GetDivisionText (5).isEmpty());
}

// Images with different bounds are unequal before any pixel is read. Otherwise every pixel must
// match.
bool SameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Images follow SetButtonSize. The playing image differs from the stopped one, and ResetToDefault
// restores both the state and the stopped picture. A confirming reset button draws differently
// from a plain one.
TEST_F (TransportButtonsTests, ImagesAreRenderedAtTheButtonSize)
{
    StartStopButton startStop ("a", false);
    startStop.SetButtonSize (48, 48);
    EXPECT_EQ (startStop.getNormalImage().getBounds(), juce::Rectangle<int> (0, 0, 48, 48));

    const auto stopped = startStop.getNormalImage().createCopy();
    startStop.SetPlaying (true);
    EXPECT_FALSE (SameImage (startStop.getNormalImage(), stopped));
    startStop.ResetToDefault();
    EXPECT_FALSE (startStop.IsPlaying());
    EXPECT_TRUE (SameImage (startStop.getNormalImage(), stopped));

    ResetLoopsButton plain ("a", false, false), confirming ("b", false, true);
    plain.SetButtonSize (60, 60);
    confirming.SetButtonSize (60, 60);
    EXPECT_EQ (plain.getNormalImage().getWidth(), 60);
    EXPECT_FALSE (SameImage (plain.getNormalImage(), confirming.getNormalImage()));

    ChangePlaybackDirectionButton direction ("a", false);
    direction.SetButtonSize (30, 30);
    const auto forward = direction.getNormalImage().createCopy();
    // The state is set directly, and two timer callbacks 500 ms apart then let the button redraw
    // from it.
    direction.state = true;
    direction.GuiTimerCallback (juce::Time (100000), 0);
    direction.GuiTimerCallback (juce::Time (100500), 0);
    EXPECT_FALSE (SameImage (direction.getNormalImage(), forward));
}
} // namespace
} // namespace Work
