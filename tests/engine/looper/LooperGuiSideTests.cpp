/*
 * Runs a looper inside a MainAudio host on a fake clock and checks what LooperGuiSide shows its
 * view on each GUI timer tick. The view writes every call down as a short line. Blocks are fed
 * through the host's audio callback, with the thread marked as the audio callback thread for each
 * block. Tick clears the written calls before the timer callback, so each check sees only that
 * tick. The tests cover that only the newest snapshot is applied, one text per tick, the confirmed
 * reset, and the mix reset.
 */
#include "core/NowMs.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/EngineSettings.h"
#include "engine/mixer/GainTables.h"
#include "engine/looper/LooperGuiSide.h"
#include "engine/audio/MainAudio.h"
#include "engine/loops/Part.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Work
{
namespace
{
/** Writes every call down as a short line. */
struct FakeLooperView : public LooperView
{
    void Add (const std::string& s) { calls.push_back (s); }
    static std::string On (bool on) { return on ? " on" : " off"; }

    void SetMidiLearnMode (bool on) override { Add ("learn" + On (on)); }
    void UsePlayingMenuBar() override { Add ("playing menu"); }
    void UseMainMenuBar() override { Add ("main menu"); }
    void SetPlaying (bool playing) override { Add ("playing" + On (playing)); }
    void SetUndoToggle (bool on) override { Add ("undo" + On (on)); }
    void SetRedoToggle (bool on) override { Add ("redo" + On (on)); }
    void SetDirectionToggle (bool on) override { Add ("direction" + On (on)); }
    void SetAddDurationValue (int value) override { Add ("add duration " + std::to_string (value)); }
    void SetMemoryFigures (int, int) override { Add ("memory"); }
    void ShowMessage (const juce::String& text) override { Add ("message '" + text.toStdString() + "'"); }
    void ShowConfirmation() override { Add ("show confirmation"); }
    void HideConfirmation() override { Add ("hide confirmation"); }
    void SetRecordToggle (int input, bool on) override { Add ("record " + std::to_string (input) + On (on)); }
    void SetMuteToggle (int channel, bool on) override { Add ("mute " + std::to_string (channel) + On (on)); }
    void SetSoloToggle (int channel, bool on) override { Add ("solo " + std::to_string (channel) + On (on)); }
    void SetChannelSourceMask (int channel, uint32_t) override { Add ("source " + std::to_string (channel)); }
    void SetChannelArmed (int channel, bool on) override { Add ("armed " + std::to_string (channel) + On (on)); }
    void SetChannelDimmed (int channel, bool on) override { Add ("dimmed " + std::to_string (channel) + On (on)); }
    void SelectBus (int channel, int bus) override
    {
        Add ("bus " + std::to_string (channel) + " " + std::to_string (bus));
    }
    void SetToMainState (int bus, bool on) override { Add ("to main " + std::to_string (bus) + On (on)); }
    void SetCursorAngle (float) override { Add ("angle"); }
    void SetCursorState (uint32_t, int) override { Add ("cursor state"); }
    void SetLowerNumber (int) override { Add ("lower"); }
    void SetUpperNumber (int) override { Add ("upper"); }
    void RedrawCursors() override { Add ("redraw cursors"); }
    void ResetSliders() override { Add ("reset sliders"); }
    void ResetBusSelectors() override { Add ("reset bus selectors"); }

    // Needs an exact match of a whole line.
    bool Has (const std::string& call) const { return std::find (calls.begin(), calls.end(), call) != calls.end(); }

    int CountStartingWith (const std::string& prefix) const
    {
        // rfind from position 0 matches only at the start, so this counts lines that begin with
        // the prefix.
        return (int) std::count_if (calls.begin(), calls.end(),
                                    [&] (const auto& c) { return c.rfind (prefix, 0) == 0; });
    }

    std::vector<std::string> calls;
};

// Shared by FakeClock and the fixture. SetUp installs it as the clock and TearDown removes it. Run
// moves it 10 ms per block.
int64_t fakeNow = 0;

int64_t FakeClock() noexcept { return fakeNow; }

class LooperGuiSideTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakeNow = 2000000;
        SetClockForTesting (FakeClock);
        // The gain tables are created before the looper and destroyed after it, in reverse order.
        ASSERT_TRUE (PanTable::CreateInstance());
        ASSERT_TRUE (VolumeTable::CreateInstance());
        ASSERT_TRUE (BalanceTable::CreateInstance());
        settings.latencyCompensationMs = 0;
        host.CreateLooper (2, false, 8, 1);
        looper = host.GetLooper();
        // The GUI side keeps the looper, so TearDown destroys it before the looper.
        side = std::make_unique<LooperGuiSide> (*looper, host.GetAudioDevice(), host);
        side->SetView (&view);
    }

    void TearDown() override
    {
        side.reset();
        host.DestroyLooper();
        BalanceTable::DestroyInstance();
        VolumeTable::DestroyInstance();
        PanTable::DestroyInstance();
        SetClockForTesting (nullptr);
    }

    /** Blocks of 480 samples (10 ms) with the inputs at value, as the device runs them. */
    void Run (int blocks, float value = 0.5f)
    {
        // 480 samples at 48000 Hz make each block 10 ms.
        std::vector<float> in (480, value), out0 (480), out1 (480);

        for (int b = 0; b < blocks; ++b)
        {
            // The clock advances before each block, and the block's time is the new clock value.
            fakeNow += 10;
            std::fill (out0.begin(), out0.end(), 0.0f);
            std::fill (out1.begin(), out1.end(), 0.0f);
            const float* ins[] = { in.data(), in.data() };
            float* outs[] = { out0.data(), out1.data() };
            AudioTimeInfo info;
            info.blockTimeMs = fakeNow;
            info.sampleRate = 48000.0f;
            // Marks this thread as the audio callback thread for this one callback only.
            const ScopedAudioCallbackThread audioThread;
            host.AudioCallback (ins, outs, 480, &info);
        }
    }

    void Tick()
    {
        view.calls.clear();
        // Calls are cleared first, so view.calls holds only this tick's calls.
        side->GuiTimerCallback (juce::Time (fakeNow), 0);
    }

    // Only the low 32 bits of the fake clock go into the low half of a posted event time.
    uint32_t Now() const { return (uint32_t) fakeNow; }

    Testing::ScopedDataPool pool { 8u << 20 };
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    EngineSettings settings;
    MainAudio host { nullptr, settings };
    TornavelLooper* looper = nullptr;
    std::unique_ptr<LooperGuiSide> side;
    FakeLooperView view;
};

TEST_F (LooperGuiSideTests, OnlyTheNewestSnapshotIsApplied)
{
    Run (1);
    Tick();

    // The mute is turned on and off again, each in its own block, so the newest snapshot no longer
    // shows it.
    looper->PostMute (1, 1);
    Run (1);
    looper->PostMute (1, 0);
    Run (1);
    looper->PostSolo (3, 1);
    Run (1);
    Tick();

    EXPECT_TRUE (view.Has ("solo 3 on"));
    EXPECT_EQ (view.CountStartingWith ("mute"), 0); // on and off again between two ticks
    EXPECT_EQ (view.CountStartingWith ("memory"), 1);

    // With no block run since the last tick, there is nothing new to apply.
    Tick();
    EXPECT_TRUE (view.calls.empty());
}

TEST_F (LooperGuiSideTests, OneTextPerTickAndANoticeOnlyWithoutText)
{
    looper->PostTextMessage ("one");
    looper->PostTextMessage ("two");
    // This notice reaches the view only on a tick that has no text to show, after the three queued
    // texts.
    looper->MidiMessageWhileDisabled();
    looper->PostTextMessage ("");

    const std::vector<std::string> expected[] = {
        { "message 'one'" },
        { "message 'two'" },
        { "message ''" },
        { "message 'MIDI is not handled while the MIDI log is shown'" },
        {},
    };

    for (const auto& calls : expected)
    {
        Tick();
        EXPECT_EQ (view.calls, calls);
    }
}

TEST_F (LooperGuiSideTests, AConfirmedResetClearsThePartAndHidesTheConfirmation)
{
    // Punch in, record for 30 blocks (300 ms) and punch out; five more blocks finish the main
    // loop.
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, Now(), 0));
    Run (30);
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, Now(), 0));
    Run (5);
    // Playing in reverse before the stop lets the test check below that the reset also clears the
    // direction.
    ASSERT_TRUE (looper->PostChangePlaybackDirection (1));
    ASSERT_TRUE (looper->PostStartStop (Now(), 0));
    Run (10);
    Tick();
    ASSERT_FALSE (looper->IsPlaying());
    ASSERT_GT (looper->GetCurrentPart().GetMainLoopLength(), 0u);

    looper->PostResetLoops();
    Run (1);
    // The first request only shows the confirmation.
    Tick();
    EXPECT_TRUE (view.Has ("show confirmation"));

    looper->PostResetLoops();
    Run (1);
    Tick();
    // By the tick after the second request the reset has run: the Part is empty, playback runs
    // forward, the loop type is 0 and nothing is pending.
    EXPECT_TRUE (view.Has ("hide confirmation"));
    EXPECT_TRUE (view.Has ("redraw cursors"));
    EXPECT_EQ (looper->GetCurrentPart().GetMainLoopLength(), 0u);
    EXPECT_FALSE (looper->IsReversed());
    EXPECT_EQ (looper->GetLoopType(), 0);
    EXPECT_FALSE (looper->IsResetPending());
}

TEST_F (LooperGuiSideTests, TheMixResetClearsMasksRoutingAndToggles)
{
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, Now(), 0));
    Run (30);
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, Now(), 0));
    Run (5);

    // A second loop being recorded makes undo possible.
    ASSERT_TRUE (looper->PostSelectLoopChannel (1, Now(), 0));
    Run (2);
    ASSERT_TRUE (looper->PostPunchInOut (1, 1, 0, Now(), 0));
    Run (2);
    looper->PostMute (0, 1);
    looper->PostMute (2, 1);
    looper->PostSelectMixBus (5, 0);
    // Routes channel 4 to no outputs directly in the mixer, so the mix reset has routing to
    // restore.
    host.GetLoopMixer()->GetChannel (4)->GetActiveOutputListener()->SetActiveOutputs (0);
    Run (2);
    Tick();
    ASSERT_EQ (looper->GetMuteMask(), 0x5u);
    ASSERT_TRUE (view.Has ("undo on"));

    {
        const ScopedAudioCallbackThread audioThread;
        // Called on a marked audio thread, the reset takes effect at once: the tick right after
        // sees the masks cleared without a block run.
        looper->PostResetMix();
    }

    Tick();
    EXPECT_EQ (looper->GetMuteMask(), 0u);
    EXPECT_EQ (looper->GetSoloMask(), 0u);
    // Undo, redo and direction are shown off right after the reset. The undo toggle comes back
    // once a block has run.
    EXPECT_TRUE (view.Has ("undo off"));
    EXPECT_TRUE (view.Has ("redo off"));
    EXPECT_TRUE (view.Has ("direction off"));
    EXPECT_TRUE (view.Has ("reset sliders"));
    EXPECT_TRUE (view.Has ("reset bus selectors"));

    // Every channel's active outputs go back to 1.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ (host.GetLoopMixer()->GetChannel (c)->GetActiveOutputListener()->GetActiveOutputs(), 1) << c;

    // The next block fades channels 0 and 2 in, and undo shows its truth again.
    Run (1);
    Tick();
    EXPECT_TRUE (view.Has ("dimmed 0 off"));
    EXPECT_TRUE (view.Has ("dimmed 2 off"));
    EXPECT_TRUE (view.Has ("mute 0 off"));
    EXPECT_TRUE (view.Has ("mute 2 off"));
    EXPECT_TRUE (view.Has ("undo on"));
}
TEST_F (LooperGuiSideTests, AfterAMixResetTheDirectionToggleShowsWhatPlays)
{
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, Now(), 0));
    Run (30);
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, Now(), 0));
    Run (5);
    ASSERT_TRUE (looper->PostChangePlaybackDirection (2));
    Run (1);
    Tick();
    ASSERT_TRUE (looper->IsReversed());
    ASSERT_TRUE (view.Has ("direction on"));

    {
        const ScopedAudioCallbackThread audioThread;
        looper->PostResetMix();
    }

    // The mix reset leaves reversed playback as it was, so the toggle must stay on.
    Tick();
    EXPECT_TRUE (looper->IsReversed());
    EXPECT_TRUE (view.Has ("direction on"));
    EXPECT_FALSE (view.Has ("direction off"));

    // One press plays forward again, and the toggle follows.
    ASSERT_TRUE (looper->PostChangePlaybackDirection (2));
    Run (1);
    Tick();
    EXPECT_FALSE (looper->IsReversed());
    EXPECT_TRUE (view.Has ("direction off"));
}
} // namespace
} // namespace Work
