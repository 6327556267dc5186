/*
 * Drives the looper through LooperHarness, queuing commands with Command or Post and running them
 * for a number of blocks with Run. Each check reads only what the executor shows from outside: the
 * notification codes and texts of the last block, the snapshot words, and the state of the current
 * Part. Many tests count blocks, because a command carries a delay derived from its event time and
 * the commands queued behind it wait with it. Covered here are the two-step reset confirmation,
 * command delays, loop type cycling, cursor moves, undo and redo, argument checks that must drop a
 * command without side effects, and the full-memory report.
 */
#include "engine/looper/LooperHarness.h"
#include "engine/loops/MainLoop.h"
#include "engine/loops/Part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace Work;
using Work::Testing::LooperHarness;
using L = TornavelLooper;

namespace
{
// Linear search over the codes of one block.
bool Contains (const std::vector<int>& codes, int code)
{
    return std::find (codes.begin(), codes.end(), code) != codes.end();
}

/** A finished main loop on channel 0 and the transport stopped. */
void RecordAndStop (LooperHarness& h)
{
    h.RecordMainLoop (5);
    // The three blocks give the stop time to take effect before the play state is checked.
    h.StartStop();
    h.Run (3);
    ASSERT_FALSE (h.looper->IsPlaying());
}
} // namespace

TEST (LooperExecutor, ResetConfirmationProtocol)
{
    struct Case
    {
        const char* situation;
        // Sent while the reset confirmation is awaited; it decides whether the reset is confirmed
        // or cancelled.
        int second;
        std::vector<int> first, then;
    };

    const Case cases[] = {
        { "confirm", L::CommandResetLoops, { L::NotifyConfirmationRequested }, { L::NotifyResetLoopsConfirmed } },
        { "undo cancels", L::CommandUndo, { L::NotifyConfirmationRequested }, { L::NotifyConfirmationCancelled } },
        { "unknown code cancels", 1017, { L::NotifyConfirmationRequested }, { L::NotifyConfirmationCancelled } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        LooperHarness h;
        RecordAndStop (h);
        // The undo flag and the multiplier are read first, so each case can show that the cancel
        // left the Part as it was.
        const bool couldUndo = h.Word (L::SnapshotFlags) & L::FlagCanUndo;
        const uint32_t multiplierBefore = h.looper->GetCurrentPart().GetMultiplier();

        // A first reset request only asks for confirmation and runs nothing yet.
        h.Command (L::CommandResetLoops);
        h.Run();
        EXPECT_EQ (h.LastCodes(), c.first);

        // Another reset confirms. Undo, or the code 1017 that no command uses, cancels instead.
        h.Command (c.second);
        h.Run();
        EXPECT_EQ (h.LastCodes(), c.then);
        EXPECT_TRUE (h.LastTexts().empty()) << "a cancelling command is dropped, not run";
        EXPECT_EQ ((bool) (h.Word (L::SnapshotFlags) & L::FlagCanUndo), couldUndo);
        EXPECT_EQ (h.looper->GetCurrentPart().GetMultiplier(), multiplierBefore);
    }

    {
        // While playing, the reset is refused with one text and no confirmation is awaited, so a
        // second reset request cannot confirm anything.
        LooperHarness h;
        h.RecordMainLoop (5);
        h.Command (L::CommandResetLoops);
        h.Run();
        EXPECT_EQ (h.LastTexts().size(), 1u) << "refused while playing";
        h.Command (L::CommandResetLoops);
        h.Run();
        EXPECT_FALSE (Contains (h.LastCodes(), L::NotifyResetLoopsConfirmed)) << "nothing was awaited";
    }

    {
        LooperHarness h;
        // With nothing recorded and the transport stopped, the reset is refused with a text and
        // sends no code.
        h.Command (L::CommandResetLoops);
        h.Run();
        EXPECT_EQ (h.LastTexts().size(), 1u) << "refused when stopped and empty";
        EXPECT_TRUE (h.LastCodes().empty());
    }
}

TEST (LooperExecutor, NoCommandRunsBetweenTheResetConfirmationAndTheReset)
{
    LooperHarness h;
    RecordAndStop (h);

    // Two reset requests in a row confirm the reset, and the start/stop queued behind them must
    // stay held while the reset is pending.
    h.Command (L::CommandResetLoops);
    h.Command (L::CommandResetLoops);
    h.StartStop();
    h.Run (3);
    EXPECT_FALSE (h.looper->IsPlaying()) << "the start waits for the reset";
    EXPECT_TRUE (h.looper->IsResetPending());

    // Calling ResetLoops directly clears the Part and puts cursor 0 back on channel 0, which
    // releases the held commands.
    h.looper->ResetLoops();
    EXPECT_EQ (h.looper->GetCurrentPart().GetMainLoopLength(), 0u);
    EXPECT_EQ (h.Cursor(), 0);

    h.Run();
    EXPECT_FALSE (h.looper->IsPlaying()) << "after the reset the Part is empty, so the start is refused";
    EXPECT_EQ (h.LastTexts().size(), 1u);
}

TEST (LooperExecutor, FirstPunchInStartsMainLoopAndTransport)
{
    for (bool advance : { true, false })
    {
        LooperHarness h;
        h.settings.advanceCursorAfterRecording = advance;

        h.PunchInOut (0);
        // Mode 1 on channel 6 sets bit 6, so the mute mask should read 0x40 once the command runs.
        h.Post ([] (L& l) { return l.PostMute (6, 1); });
        h.Run();
        EXPECT_EQ (h.LastCodes(), std::vector<int> { L::NotifyTransportStarted });
        EXPECT_EQ (h.LastTexts(), std::vector<std::string> { "" }) << "the empty text clears the message line";
        EXPECT_TRUE (h.looper->IsPlaying());
        // Bit 0 in both masks means input 0 records onto channel 0, the cursor's channel.
        EXPECT_EQ (h.Word (L::SnapshotRecordingInputs), 1u);
        EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 1u);
        EXPECT_EQ (h.Word (L::SnapshotMuteMask), 0u);

        h.Run();
        EXPECT_EQ (h.Word (L::SnapshotMuteMask), 0u) << "the wait holds the second command through block 1";
        h.Run();
        EXPECT_EQ (h.Word (L::SnapshotMuteMask), 0x40u) << "and it runs in block 2";

        h.Run (2);
        h.PunchInOut (0); // block 5: 1280 samples recorded
        h.Run (4);
        EXPECT_EQ (h.looper->GetCurrentPart().GetMainLoopLength(), 1332u) << "1330 rounded up to 12, then the fade";
        EXPECT_TRUE (h.looper->GetCurrentPart().HasMainLoopFinished());
        // With the setting on, the cursor moves from 0 to 1 once the main loop has finished.
        EXPECT_EQ (h.Cursor(), advance ? 1 : 0);
    }
}

TEST (LooperExecutor, DelayPlacesTheCommandAtTheMomentOfTheAction)
{
    // The delay D shows as the wait: the next command runs in block D / 256 + 2.
    struct Case
    {
        int offsetMs;
        float rate;
        int latencyMs, inputLatency;
        int64_t mutedInBlock;
    };

    // Following the worked numbers, D is the press offset in samples, minus the latency
    // compensation, plus the input latency, clamped to between 0 and one second. For example, 21
    // ms at 44100 Hz gives 926, minus 441, plus 100, which is 585. That gives 585 / 256 + 2 = 4.
    const Case cases[] = {
        { 7, 44100, 0, 0, 3 },         // D = 308
        { -3, 44100, 0, 200, 2 },      // D = -132 + 200 = 68
        { 0, 48000, 10, 300, 2 },      // D = -180, so 0
        { 21, 44100, 10, 100, 4 },     // D = 926 - 441 + 100 = 585
        { 3600000, 48000, 0, 0, 189 }, // an hour ahead counts as one second: D = 48000
        { -900000, 48000, 0, 0, 2 },   // a quarter of an hour late: D = 0
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "offset " << c.offsetMs << " rate " << c.rate);
        // The harness is built with blocks of 256 samples, the rate, and the input latency in
        // samples.
        LooperHarness h (256, c.rate, c.inputLatency);
        h.settings.latencyCompensationMs = c.latencyMs;
        h.PunchInOut (0, c.offsetMs);
        h.Post ([] (L& l) { return l.PostMute (2, 1); });

        int64_t mutedIn = -1;

        // h.block has moved past the block just run, hence the minus one. If no mute shows within
        // 200 blocks, mutedIn stays -1 and the case fails.
        for (int b = 0; b < 200 && mutedIn < 0; ++b)
        {
            h.Run();

            if (h.Word (L::SnapshotMuteMask) != 0)
                mutedIn = h.block - 1;
        }

        EXPECT_EQ (mutedIn, c.mutedInBlock);
    }
}

TEST (LooperExecutor, UndoDelayBeyondFiftyBlocksStopsAtOnce)
{
    LooperHarness h (64, 44100);
    h.RecordMainLoop (10);
    // A second punch-in records a loop from input 1, so the recording inputs mask reads 2 after
    // three blocks.
    h.PunchInOut (1);
    h.Run (3);
    ASSERT_EQ (h.Word (L::SnapshotRecordingInputs), 2u);

    h.Command (L::CommandUndo, 0, 0, 0, 100); // D = 4410 > 50 x 64
    h.Post ([] (L& l) { return l.PostMute (2, 1); });
    h.Run();
    EXPECT_EQ (h.Word (L::SnapshotRecordingInputs), 0u);
    // The mute posted after the undo does not run in the undo's block. It shows in the third
    // block.
    h.Run();
    EXPECT_EQ (h.Word (L::SnapshotMuteMask), 0u);
    h.Run();
    EXPECT_EQ (h.Word (L::SnapshotMuteMask), 4u);
}

TEST (LooperExecutor, LoopTypeCycles)
{
    struct Case
    {
        int division;
        bool multiple;
        std::vector<int> types;
    };

    // The expected cycle for each press of the loop division command. It always starts at 2 and
    // ends back at 0. Types 6 to 8 appear only after a doubling, and the division and the doubling
    // set which types are included.
    const Case cases[] = {
        { 4, false, { 2, 3, 4, 5, 0 } }, { 4, true, { 2, 3, 4, 5, 6, 7, 8, 0 } },
        { 3, false, { 2, 3, 4, 0 } },    { 3, true, { 2, 3, 4, 6, 7, 0 } },
        { 2, false, { 2, 3, 0 } },       { 2, true, { 2, 3, 6, 0 } },
        { 1, false, { 2, 0 } },          { 1, true, { 2, 6, 7, 8, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "division " << c.division << " multiple " << c.multiple);
        LooperHarness h;
        h.settings.loopDivision = c.division;
        h.RecordMainLoop (5);

        // One doubling of the duration is what makes types 6 and above reachable in the lists
        // above.
        if (c.multiple)
            h.Command (L::CommandMultiplyDuration);

        std::vector<int> types;

        for (size_t i = 0; i < c.types.size(); ++i)
        {
            h.Command (L::CommandLoopDivision);
            h.Run();
            // Each press runs in its own block, and the snapshot word shows the type that results.
            types.push_back ((int) h.Word (L::SnapshotLoopType));
        }

        EXPECT_EQ (types, c.types);
    }
}

TEST (LooperExecutor, LoopTypeFallsBackAndNeedsAMainLoop)
{
    LooperHarness h;
    // Without a main loop, the loop division command is refused with one text.
    h.Command (L::CommandLoopDivision);
    h.Run();
    EXPECT_EQ (h.LastTexts().size(), 1u);

    // The non-rhythmical command toggles the loop type between 1 and 0.
    h.Command (L::CommandNonRhythmicalLoops);
    h.Run();
    EXPECT_EQ (h.looper->GetLoopType(), 1);
    h.Command (L::CommandNonRhythmicalLoops);
    h.Run();
    EXPECT_EQ (h.looper->GetLoopType(), 0);

    h.settings.loopDivision = 4;
    h.RecordMainLoop (5);

    // Six doublings raise the multiplier from 1 to 64. The six presses, all run in one block,
    // reach type 7.
    for (int i = 0; i < 6; ++i)
        h.Command (L::CommandMultiplyDuration);

    for (int i = 0; i < 6; ++i)
        h.Command (L::CommandLoopDivision);

    h.Run();
    ASSERT_EQ (h.looper->GetCurrentPart().GetMultiplier(), 64u);
    ASSERT_EQ (h.looper->GetLoopType(), 7);

    // At 64 another doubling leaves the multiplier unchanged and drops the loop type back to 0.
    h.Command (L::CommandMultiplyDuration);
    h.Run();
    EXPECT_EQ (h.looper->GetCurrentPart().GetMultiplier(), 64u);
    EXPECT_EQ (h.looper->GetLoopType(), 0);
}

TEST (LooperExecutor, CursorCarriesTheRecordingOnlyWhenTheSettingSaysSo)
{
    for (bool follows : { false, true })
    {
        SCOPED_TRACE (follows ? "recording follows the cursor" : "cursor stays");
        LooperHarness h;
        h.settings.recordingFollowsCursor = follows;
        h.RecordMainLoop (5);
        // The cursor is put on channel 2 before the punch-in, so the recording goes to channel 2
        // (mask 4).
        h.Post ([&] (L& l) { return l.PostSelectLoopChannel (2, h.At (0), 0); });
        h.PunchInOut (0);
        h.Run (3);
        ASSERT_EQ (h.Word (L::SnapshotRecordingChannels), 4u);

        // Moves cursor 0 one channel forward while the recording on channel 2 runs.
        h.Post ([&] (L& l) { return l.PostMoveCursor (0, true, h.At (0), 0); });
        h.Run (3);

        if (follows)
        {
            EXPECT_EQ (h.Cursor(), 3);
            EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 8u);
            EXPECT_EQ (h.Word (L::SnapshotRecordingInputs), 1u);
        }
        else
        {
            // One text list is kept per block, so the third from the end belongs to the first of
            // the three blocks just run, where the move was refused.
            EXPECT_EQ (h.texts[h.texts.size() - 3].size(), 1u);
            EXPECT_EQ (h.Cursor(), 2);
            EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 4u);
        }
    }
}

TEST (LooperExecutor, CursorMovesWithoutRecordingAndIsHeldWhileTheMainLoopRecords)
{
    LooperHarness h;
    // Backward from channel 0, with nothing recording.
    h.Post ([&] (L& l) { return l.PostMoveCursor (0, false, h.At (0), 0); });
    h.Run();
    EXPECT_EQ (h.Cursor(), 7) << "backward from 0 wraps";
    h.Post ([&] (L& l) { return l.PostSelectLoopChannel (5, h.At (0), 0); });
    h.Run();
    EXPECT_EQ (h.Cursor(), 5);

    h.PunchInOut (0);
    h.Run (3);
    h.Post ([&] (L& l) { return l.PostMoveCursor (0, true, h.At (0), 0); });
    // While the main loop records, both the move and the channel selection are refused with a text
    // each, and the cursor stays on 5.
    h.Post ([&] (L& l) { return l.PostSelectLoopChannel (1, h.At (0), 0); });
    h.Run();
    EXPECT_EQ (h.LastTexts().size(), 2u);
    EXPECT_EQ (h.Cursor(), 5);
}

TEST (LooperExecutor, UndoWhileRecordingTakesBackExactlyTheStoppedLoop)
{
    LooperHarness h;
    h.settings.moveCursorsAfterUndoRedo = true;
    h.RecordMainLoop (5); // cursor now on 1

    for (int i = 0; i < 2; ++i)
    {
        h.PunchInOut (0);
        h.Run (3);
        h.PunchInOut (0);
        h.Run (3);
    }

    // The main loop and two more loops, each moving the cursor one channel on, leave it on 3.
    ASSERT_EQ (h.Cursor(), 3);
    h.PunchInOut (0);
    h.Run (8);
    h.Post ([&] (L& l) { return l.PostSelectLoopChannel (6, h.At (0), 0); }); // refused: recording on 3
    h.Run();
    ASSERT_EQ (h.Word (L::SnapshotRecordingChannels), 8u);

    // The undo stops the loop still recording on channel 3 and takes back only that loop.
    h.Command (L::CommandUndo);
    h.Run (4);
    EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 0u);
    EXPECT_EQ (h.Word (1), 1u);
    EXPECT_EQ (h.Word (2), 1u);
    EXPECT_EQ (h.Word (3), 0u) << "the stopped loop is silenced";
    EXPECT_EQ (h.Cursor(), 3) << "the cursor is placed on the undone loop's channel";
    EXPECT_TRUE (h.Word (L::SnapshotFlags) & L::FlagCanRedo);

    // A second undo takes back the loop on channel 2 and moves the cursor there.
    h.Command (L::CommandUndo);
    h.Run (2);
    EXPECT_EQ (h.Word (2), 0u);
    EXPECT_EQ (h.Cursor(), 2);
}

TEST (LooperExecutor, UndoAndRedoOfADoubling)
{
    LooperHarness h;
    h.RecordMainLoop (5);

    for (int i = 0; i < 5; ++i)
        h.Command (L::CommandMultiplyDuration);

    // All five doublings run in one block, taking the multiplier from 1 to 32.
    h.Run();
    ASSERT_EQ (h.looper->GetCurrentPart().GetMultiplier(), 32u);

    const uint32_t expected[] = { 64, 32, 64 };
    const int commands[] = { L::CommandMultiplyDuration, L::CommandUndo, L::CommandRedo };

    for (int i = 0; i < 3; ++i)
    {
        h.Command (commands[i]);
        h.Run();
        EXPECT_EQ (h.looper->GetCurrentPart().GetMultiplier(), expected[i]);
        // Bits 16 to 23 of the position word mirror the multiplier after each doubling, undo and
        // redo.
        EXPECT_EQ ((h.Word (L::SnapshotPosition) >> 16) & 0xFFu, expected[i]);
    }
}

TEST (LooperExecutor, NoUndoWhileTheMainLoopRecords)
{
    LooperHarness h;
    h.PunchInOut (0);
    h.Run (3);
    // While the main loop still records, undo is refused with a text and input 0 keeps recording.
    h.Command (L::CommandUndo);
    h.Run();
    EXPECT_EQ (h.LastTexts().size(), 1u);
    EXPECT_EQ (h.Word (L::SnapshotRecordingInputs), 1u);
}

TEST (LooperExecutor, StopEveryRecordingStopsThemAll)
{
    // With one cursor only one recording runs at a time; a second one is started on
    // the Part directly, as a configuration with two cursors would.
    for (int code : { (int) L::CommandStartStop, (int) L::CommandUndo })
    {
        SCOPED_TRACE (code);
        LooperHarness h;
        h.RecordMainLoop (5);
        h.PunchInOut (0);
        h.Run (3);
        // Adds a second recording beside the punched-in one on channel 1 from input 0.
        h.looper->GetCurrentPart().StartLoop (1, 2, 1, 0, 0, false);
        h.Run();
        // Masks 6 and 3 mean channels 1 and 2 are recording from inputs 0 and 1.
        ASSERT_EQ (h.Word (L::SnapshotRecordingChannels), 6u);
        ASSERT_EQ (h.Word (L::SnapshotRecordingInputs), 3u);

        h.Command (code);
        // Both start/stop and undo must stop every recording, and six blocks let each stop finish
        // until the recording table is empty.
        h.Run (6);
        EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 0u);
        EXPECT_EQ (h.Word (L::SnapshotRecordingInputs), 0u);
        EXPECT_EQ (h.looper->GetCurrentPart().GetRecordingTable().GetCount(), 0);
    }
}

TEST (LooperExecutor, InvalidArgumentsAreDroppedAndChangeNothing)
{
    struct Case
    {
        int code, a1, a2, a3;
    };

    // Valid arguments, as these cases show for the default harness: input 0 or 1, one or two
    // channels (input 1 with two channels refused), cursor 0, channel 0 to 7, and bus 0. Codes
    // 999, 1104 and 1005 are not commands.
    const Case cases[] = {
        { L::CommandPunchInOut, 2, 1, 0 },
        { L::CommandPunchInOut, -1, 1, 0 },
        { L::CommandPunchInOut, 0, 0, 0 },
        { L::CommandPunchInOut, 0, 3, 0 },
        { L::CommandPunchInOut, 1, 2, 0 },
        { L::CommandPunchInOut, 0, 1, 1 },
        { L::CommandPunchInOut, 0, 1, -1 },
        { L::CommandMoveCursor, 1, 1, 0 },
        { L::CommandMoveCursor, -7, 0, 0 },
        { L::CommandSelectLoopChannel, 8, 0, 0 },
        { L::CommandSelectLoopChannel, -1, 0, 0 },
        { L::CommandSelectLoopChannel, 40, 0, 0 },
        { L::CommandMute, 8, 1, 0 },
        { L::CommandMute, 32, 1, 0 },
        { L::CommandMute, -1, 1, 0 },
        { L::CommandSolo, 40, 2, 0 },
        { L::CommandSelectMixBus, 0, 1, 0 },
        { L::CommandSelectMixBus, 0, 40, 0 },
        { L::CommandSelectMixBus, 8, 0, 0 },
        { L::CommandSelectMixBus, 0, -1, 0 },
        { L::CommandToMain, 5, 1, 0 },
        { L::CommandToMain, -1, 2, 0 },
        { L::CommandEraseChannel, 3, 0, 0 },
        { 999, 1, 2, 3 },
        { 1104, 0, 0, 0 },
        { 1005, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.code << " " << c.a1 << " " << c.a2 << " " << c.a3);
        LooperHarness h;
        const uint32_t cursorBefore = h.looper->GetCursors().Get();
        h.Command (c.code, c.a1, c.a2, c.a3);
        // Posted right behind the dropped command. Loop type 1 after a single block shows that a
        // dropped command leaves nothing waiting.
        h.Post ([] (L& l) { return l.PostNonRhythmicalLoops(); });
        h.Run();

        EXPECT_TRUE (h.LastCodes().empty());
        EXPECT_TRUE (h.LastTexts().empty());
        EXPECT_EQ (h.Word (L::SnapshotLoopType), 1u) << "the next command ran in the same block";
        EXPECT_EQ (h.Word (L::SnapshotMuteMask), 0u);
        EXPECT_EQ (h.Word (L::SnapshotSoloMask), 0u);
        EXPECT_EQ (h.looper->GetCursors().Get(), cursorBefore);
        EXPECT_FALSE (h.looper->IsPlaying());
        EXPECT_EQ (h.looper->GetToMainMask(), 0u);
        EXPECT_TRUE (h.mixer.toMainCalls.empty());
    }

    LooperHarness h;
    // Cursor 0 is given no channel, so the punch-in and the erase that follow have nowhere to act.
    h.looper->GetCursors().SetCursorChannel (0, -1);
    h.PunchInOut (0);
    h.Command (L::CommandEraseChannel, 0);
    h.Run();
    EXPECT_FALSE (h.looper->IsPlaying()) << "a cursor without a channel records nowhere";
    EXPECT_TRUE (h.LastTexts().empty());
}

TEST (LooperExecutor, MixBusAndToMainReachTheMixer)
{
    LooperHarness h;
    // With two buses, bus 1 becomes a valid target here, although it is refused in the default
    // harness.
    h.mixer.busCount = 2;
    h.Post ([] (L& l) { return l.PostSelectMixBus (3, 1); });
    h.Post ([] (L& l) { return l.PostToMain (1, 2); });
    h.Post ([] (L& l) { return l.PostToMain (1, 2); });
    h.Post ([] (L& l) { return l.PostToMain (0, 7); });
    h.Post ([] (L& l) { return l.PostSetMidiClockSync (0); });
    h.Run();

    // Channel 3 on bus 1 sets bit 1 of its active outputs, giving 2.
    EXPECT_EQ (h.mixer.activeOutputs[3], 2u);
    // Mode 2 turns bus 1 on and then off again, and mode 7 on bus 0 ends as off. Each call reaches
    // the mixer once.
    const std::vector<std::pair<int, bool>> calls = { { 1, true }, { 1, false }, { 0, false } };
    EXPECT_EQ (h.mixer.toMainCalls, calls);

    std::vector<std::tuple<int, int, int>> seen;

    for (const auto& n : h.notifications.back())
        seen.emplace_back (n.code, n.value1, n.value2);

    // One notification per posted command, in order, with its code and two values.
    const std::vector<std::tuple<int, int, int>> expected = {
        { 2012, 3, 1 }, { 2013, 1, 1 }, { 2013, 1, 0 }, { 2013, 0, 0 }, { 2014, 0, 0 },
    };
    EXPECT_EQ (seen, expected);
}

TEST (LooperExecutor, UndoAfterTheStopsNeverTakesBackAnUnrelatedStep)
{
    // Fill the undo history (511 steps) with short loops, then undo while one more
    // records: its stop adds no step, so nothing may be undone.
    LooperHarness h (32);
    h.RecordMainLoop (3);
    // Makes each punched-in loop as long as the main loop, so every loop below has a known, short
    // length.
    h.Command (L::CommandLoopDivision); // a loop of the main loop's length
    h.Run();
    // Every loop below records on the same channel.
    h.settings.advanceCursorAfterRecording = false;

    // All 1022 punches are queued before any block runs. The 2100 blocks give each start and stop
    // time to take effect.
    for (int i = 0; i < 511; ++i)
    {
        h.PunchInOut (0);
        h.PunchInOut (0);
    }

    h.Run (2100);
    auto& history = h.looper->GetCurrentPart().GetHistory();
    ASSERT_EQ (history.GetCount(), 511u);

    h.PunchInOut (0);
    h.Run (4);
    ASSERT_EQ (h.Word (L::SnapshotRecordingChannels), 2u);
    // The undo only stops the running recording. The history keeps its 511 steps, so no earlier
    // step was taken back.
    h.Command (L::CommandUndo);
    h.Run (4);

    EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 0u);
    EXPECT_EQ (history.GetCount(), 511u);
}

namespace
{
/** What a command could change, apart from the play position. */
std::vector<int64_t> Fingerprint (const LooperHarness& h)
{
    const auto& part = h.looper->GetCurrentPart();
    std::vector<int64_t> f;

    for (int w = 0; w < 41; ++w)
        if (w != L::SnapshotPosition)
            f.push_back (h.snapshot.words[w]);

    // Besides the snapshot, any change in cursors, masks, loop state, memory used or mixer calls
    // counts as a change.
    f.insert (f.end(),
              { (int64_t) h.looper->GetCursors().Get(), h.looper->GetLoopType(), (int64_t) h.looper->GetMuteMask(),
                (int64_t) h.looper->GetSoloMask(), (int64_t) h.looper->GetToMainMask(), h.looper->IsPlaying(),
                h.looper->IsReversed(), (int64_t) part.GetMainLoopLength(), (int64_t) part.GetMultiplier(),
                part.GetRecordingTable().GetCount(), part.GetHistory().CanUndo(),
                (int64_t) h.pool.Pool().GetUsedBytes(), (int64_t) h.mixer.toMainCalls.size() });
    f.insert (f.end(), std::begin (h.mixer.activeOutputs), std::end (h.mixer.activeOutputs));
    return f;
}
} // namespace

TEST (LooperExecutor, ExtremeArgumentsOfEveryPosterChangeNothing)
{
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    using Post = std::function<bool (L&, int)>;

    struct Case
    {
        const char* argument;
        Post post;
        std::vector<int> values;       // below zero, the count of valid values and one more, the extremes
        bool refusedWhenEmpty = false; // refused before its argument is looked at
    };

    // Each list holds the minimum, -1, the first two invalid values and the maximum. For example,
    // with two inputs, 2 and 3 are the invalid pair; with eight strips, 8 and 9.
    const std::vector<int> inputs { lo, -1, 2, 3, hi }, channelCounts { lo, -1, 0, 3, hi },
        cursors { lo, -1, 1, 2, hi }, strips { lo, -1, 8, 9, hi }, modes { lo, -1, 3, 4, hi },
        buses { lo, -1, 1, 2, hi }, codes { lo, -1, 1104, 1105, hi };

    const Case cases[] = {
        { "PunchInOut input", [] (L& l, int v) { return l.PostPunchInOut (v, 1, 0, 0, 0); }, inputs },
        { "PunchInOut channels", [] (L& l, int v) { return l.PostPunchInOut (0, v, 0, 0, 0); }, channelCounts },
        { "PunchInOut cursor", [] (L& l, int v) { return l.PostPunchInOut (0, 1, v, 0, 0); }, cursors },
        { "ChangePlaybackDirection mode", [] (L& l, int v) { return l.PostChangePlaybackDirection (v); }, modes, true },
        { "MoveCursor cursor", [] (L& l, int v) { return l.PostMoveCursor (v, true, 0, 0); }, cursors },
        { "SelectLoopChannel channel", [] (L& l, int v) { return l.PostSelectLoopChannel (v, 0, 0); }, strips },
        { "Mute channel", [] (L& l, int v) { return l.PostMute (v, 2); }, strips },
        { "Mute mode", [] (L& l, int v) { return l.PostMute (0, v); }, modes },
        { "Solo channel", [] (L& l, int v) { return l.PostSolo (v, 2); }, strips },
        { "Solo mode", [] (L& l, int v) { return l.PostSolo (0, v); }, modes },
        { "SelectMixBus channel", [] (L& l, int v) { return l.PostSelectMixBus (v, 0); }, strips },
        { "SelectMixBus bus", [] (L& l, int v) { return l.PostSelectMixBus (0, v); }, buses },
        { "ToMain bus", [] (L& l, int v) { return l.PostToMain (v, 2); }, buses },
        { "EraseChannel cursor", [] (L& l, int v) { return l.PostEraseChannel (v); }, cursors },
        { "command code",
          [] (L& l, int v) {
              // The same value serves as the code and as all three arguments.
              return l.PostCommand ({ v, v, v, v, 0, 0 });
          },
          codes },
    };

    // Each case runs once on an empty looper and once with a main loop recorded and playing.
    for (const bool playing : { false, true })
    {
        for (const auto& c : cases)
        {
            for (const int value : c.values)
            {
                if (c.refusedWhenEmpty && !playing)
                    continue;

                SCOPED_TRACE (testing::Message() << c.argument << " " << value << (playing ? ", playing" : ", empty"));
                LooperHarness h;

                if (playing)
                    h.RecordMainLoop (5);

                // One block settles the state, so the fingerprint compares only what the post
                // itself changes.
                h.Run();
                const auto before = Fingerprint (h);
                // Posting is accepted for any value; the check is that running it changes nothing
                // and reports nothing.
                ASSERT_TRUE (h.Post ([&] (L& l) { return c.post (l, value); }));
                h.Run();

                EXPECT_EQ (Fingerprint (h), before);
                EXPECT_TRUE (h.LastCodes().empty());
                EXPECT_TRUE (h.LastTexts().empty());
            }
        }
    }
}

TEST (LooperExecutor, ExtremeEventTimesGiveADelayOfAtMostASecond)
{
    // Each pair is the low and high 32-bit half of the event time, as passed to PostPunchInOut.
    // They include zero, all ones, and values with the top bit of the high half set.
    const std::pair<uint32_t, uint32_t> times[] = {
        { 0, 0 }, { 0xFFFFFFFFu, 0x7FFFFFFFu }, { 0, 0x80000000u }, { 0xFFFFFFFFu, 0xFFFFFFFFu }, { 1, 0x80000000u },
    };

    for (const auto& [low, high] : times)
    {
        SCOPED_TRACE (testing::Message() << std::hex << high << " " << low);
        LooperHarness h;
        h.Post ([&] (L& l) { return l.PostPunchInOut (0, 1, 0, low, high); });
        h.Run();
        // Whatever the time, the first punch-in starts the transport in the block it runs.
        ASSERT_TRUE (h.looper->IsPlaying());

        // The recording begins within a second of the press (48000 samples).
        h.Run (48000 / 256 + 1);
        EXPECT_GT (h.looper->GetCurrentPart().GetMainLoop()->GetLength(), 0u);
    }
}

TEST (LooperExecutor, FullAudioMemoryIsReportedOncePerRecording)
{
    char memoryFull[looperTextCapacity];
    // The expected text is fetched from the looper's own text table, so the comparison does not
    // depend on its wording.
    GetLooperText (LooperText::AudioMemoryFull, memoryFull);

    struct Case
    {
        const char* what;
        bool mainLoopFirst, freeLoops;
        int64_t pressOffsetMs; // a later press makes the loop before its first sample
        bool starts;
    };

    const Case cases[] = {
        { "main loop cannot start", false, false, 0, false },
        { "secondary loop cannot start", true, false, 0, false },
        { "non-rhythmical loop cannot start", false, true, 0, false },
        { "main loop loses samples", false, false, 100, true },
        { "secondary loop loses samples", true, false, 100, true },
        { "non-rhythmical loop loses samples", false, true, 100, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LooperHarness h;

        if (c.mainLoopFirst)
            h.RecordMainLoop (5);

        if (c.freeLoops)
            h.Post ([] (L& l) { return l.PostNonRhythmicalLoops(); });

        const bool wasPlaying = h.looper->IsPlaying();
        const auto recordingsBefore = h.looper->GetCurrentPart().GetRecordingTable().GetCount();

        // Exhausting the pool before the press makes the start itself fail.
        if (!c.starts)
            h.pool.Exhaust();

        h.PunchInOut (0, c.pressOffsetMs);
        h.Run();

        if (c.starts)
        {
            // The recording table grows by one as the press is handled. Exhausting the pool only
            // after that makes the failure happen during recording.
            ASSERT_EQ (h.looper->GetCurrentPart().GetRecordingTable().GetCount(), recordingsBefore + 1);
            h.pool.Exhaust();
        }
        else
        {
            EXPECT_EQ (h.LastTexts(), std::vector<std::string> { memoryFull });
            EXPECT_EQ (h.looper->GetCurrentPart().GetRecordingTable().GetCount(), recordingsBefore);
            EXPECT_EQ (h.looper->IsPlaying(), wasPlaying) << "a recording that cannot start starts nothing";
        }

        h.Run (40); // past the press and well into the recording
        int reports = 0;

        // Counts the text over every block's texts, so a second report in any block fails the
        // case.
        for (const auto& texts : h.texts)
            reports += (int) std::count (texts.begin(), texts.end(), std::string (memoryFull));

        EXPECT_EQ (reports, 1);
        // Returns the memory to the pool before the next case builds its harness.
        h.pool.GiveBack();
    }
}

TEST (LooperExecutor, ResetConfirmationSurvivesAFullNotificationRing)
{
    LooperHarness h;
    RecordAndStop (h);

    // 510 notifications and the confirmation request fill the ring: the
    // confirmation that follows in the same block cannot be delivered.
    for (int i = 0; i < 510; ++i)
        h.Post ([] (L& l) { return l.PostSelectMixBus (0, 0); });

    // The first request makes the 511th notification, the confirmation request. The second would
    // need one more slot in the same block.
    h.Command (L::CommandResetLoops);
    h.Command (L::CommandResetLoops);
    h.Run();
    ASSERT_EQ (h.notifications.back().size(), 511u);
    EXPECT_EQ (h.notifications.back().back().code, L::NotifyConfirmationRequested);
    // The confirmation was lost, so nothing may be reset or held.
    EXPECT_FALSE (h.looper->IsResetPending()) << "no reset can follow a confirmation that was lost";

    // The confirmation is still awaited: the next request delivers it.
    h.Command (L::CommandResetLoops);
    h.Run();
    EXPECT_EQ (h.LastCodes(), std::vector<int> { L::NotifyResetLoopsConfirmed });
    EXPECT_TRUE (h.looper->IsResetPending());

    // After the reset, a mute on channel 3 runs in the next block (mask 8), so no command stays
    // held.
    h.looper->ResetLoops();
    h.Post ([] (L& l) { return l.PostMute (3, 1); });
    h.Run();
    EXPECT_EQ (h.looper->GetMuteMask(), 8u);
}
