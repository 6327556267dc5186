#include "engine/looper/LooperHarness.h"
#include "engine/loops/MainLoop.h"
#include "engine/loops/Part.h"
#include "engine/loops/PartLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

using namespace Work;
using Work::Testing::ForEachLoop;
using Work::Testing::LooperHarness;
using L = TornavelLooper;

namespace
{
/** With 60-sample blocks a main loop recorded over k blocks and stopped with no
    delay is 60 (k + 1) samples long: playback repeats every k + 1 blocks. */
constexpr int smallBlock = 60;

void RecordStoppedMainLoop (LooperHarness& h, int blocks)
{
    h.RecordMainLoop (blocks);
    ASSERT_EQ (h.looper->GetCurrentPart().GetMainLoopLength(), (uint32_t) (smallBlock * (blocks + 1)));
    h.StartStop();
    h.Run (2);
    ASSERT_FALSE (h.looper->IsPlaying());
}

std::vector<float> Channel (const LooperHarness& h, int c)
{
    return { h.outputs[c].begin(), h.outputs[c].begin() + h.bs };
}

void ExpectFaded (const std::vector<float>& faded, const std::vector<float>& plain, bool in)
{
    const auto n = (uint32_t) plain.size();

    for (uint32_t i = 0; i < n; ++i)
    {
        const float gain = in ? (float) i / (float) n : (float) (n - i) / (float) n;
        ASSERT_FLOAT_EQ (faded[i], plain[i] * gain) << "sample " << i;
    }
}
} // namespace

TEST (LooperProcess, StartFadesInOverItsFirstBlock)
{
    LooperHarness h (smallBlock);
    RecordStoppedMainLoop (h, 9); // 600 samples: ten blocks

    h.StartStop();
    h.Run();
    EXPECT_EQ (h.LastCodes(), std::vector<int> { L::NotifyTransportStarted });
    EXPECT_EQ (h.LastTexts(), std::vector<std::string> { "" });
    const auto fadedIn = Channel (h, 0);

    h.Run (10);
    const auto plain = Channel (h, 0); // the same positions one loop later
    ExpectFaded (fadedIn, plain, true);
    ASSERT_GT (plain[59], 0.5f);
}

TEST (LooperProcess, TransportFadesAgainstTheUnfadedBlock)
{
    LooperHarness h (smallBlock);
    RecordStoppedMainLoop (h, 9);
    h.StartStop();
    h.Run (10);

    // Positions 0-59 again: fade out, then a stopped block of silence.
    h.StartStop();
    h.Run();
    const auto fadedOut = Channel (h, 0);
    EXPECT_TRUE (h.LastCodes().empty());
    EXPECT_TRUE (h.looper->IsPlaying());
    h.Run();
    EXPECT_EQ (h.LastCodes(), std::vector<int> { L::NotifyTransportStopped });
    EXPECT_FALSE (h.looper->IsPlaying());
    EXPECT_EQ (h.looper->GetCurrentPart().GetPosition(), 0u);

    for (float x : Channel (h, 0))
        ASSERT_EQ (x, 0.0f);

    h.StartStop();
    h.Run (11);
    const auto plain = Channel (h, 0);
    ASSERT_GT (*std::max_element (plain.begin(), plain.end()), 0.5f);
    ExpectFaded (fadedOut, plain, false);
}

TEST (LooperProcess, ResyncFadesOutThenRestartsFromZeroWithAFadeIn)
{
    LooperHarness h (smallBlock);
    RecordStoppedMainLoop (h, 9);
    h.Post ([] (L& l) { return l.PostPlayResync (0, 0); });
    h.Run();
    EXPECT_EQ (h.LastCodes(), std::vector<int> { L::NotifyTransportStarted });
    EXPECT_TRUE (h.LastTexts().empty()) << "play-resync posts no empty text";
    const auto fadedIn = Channel (h, 0);
    h.Run (4);

    h.Post ([] (L& l) { return l.PostPlayResync (0, 0); });
    h.Post ([] (L& l) { return l.PostMute (1, 1); });
    h.Run();
    EXPECT_EQ (h.looper->GetMuteMask(), 0u);
    h.Run();
    EXPECT_EQ (h.looper->GetMuteMask(), 0u) << "no command in the block of the resync";
    EXPECT_EQ (Channel (h, 0), fadedIn) << "positions 0-59 with a fade-in";
    ASSERT_GT (*std::max_element (fadedIn.begin(), fadedIn.end()), 0.5f);
    h.Run();
    EXPECT_EQ (h.looper->GetMuteMask(), 2u);
}

TEST (LooperProcess, StopWhileRecordingTimeline)
{
    LooperHarness h (256, 48000.0f, 300); // D = 300: wait 2 blocks
    h.RecordMainLoop (5);
    h.PunchInOut (0);
    h.Run (4);
    ASSERT_EQ (h.Word (L::SnapshotRecordingChannels), 2u);

    h.StartStop();
    h.Post ([] (L& l) { return l.PostMute (4, 1); });
    h.Run(); // N
    EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 0u);
    EXPECT_TRUE (h.LastCodes().empty());
    h.Run (2); // N + 1, N + 2: waiting
    EXPECT_TRUE (h.looper->IsPlaying());
    h.Run(); // N + 3: fade-out
    EXPECT_TRUE (h.LastCodes().empty());
    EXPECT_TRUE (h.looper->IsPlaying());
    EXPECT_EQ (h.looper->GetMuteMask(), 0u);
    h.Run(); // N + 4: stop, then the second command
    EXPECT_EQ (h.LastCodes(), (std::vector<int> { L::NotifyTransportStopped, L::NotifyChannelSilenced }));
    EXPECT_FALSE (h.looper->IsPlaying());
    EXPECT_EQ (h.looper->GetMuteMask(), 0x10u);
}

namespace
{
/** Loops on channels 0 (main), 1 and 2, all playing; then steps, one per block.
    Returns the outputs of every step's block. */
std::vector<std::array<std::vector<float>, 8>>
RunMuteSteps (const std::vector<std::function<void (LooperHarness&)>>& steps,
              std::vector<std::vector<TornavelLooper::Notification>>* notes = nullptr)
{
    LooperHarness h;
    h.RecordMainLoop (4);

    for (int i = 0; i < 2; ++i)
    {
        h.PunchInOut (0);
        h.Run (5); // longer than the loop: every position holds audio
        h.PunchInOut (0);
        h.Run (2);
    }

    h.Run (4);
    std::vector<std::array<std::vector<float>, 8>> blocks;

    for (const auto& step : steps)
    {
        if (step)
            step (h);

        h.Run();
        blocks.emplace_back();

        for (int c = 0; c < 8; ++c)
            blocks.back()[c] = Channel (h, c);

        if (notes != nullptr)
            notes->push_back (h.notifications.back());
    }

    return blocks;
}
} // namespace

TEST (LooperProcess, EffectiveMuteFadesAndReports)
{
    auto solo = [] (int c, int mode)
    { return [=] (LooperHarness& h) { h.Post ([=] (L& l) { return l.PostSolo (c, mode); }); }; };
    auto mute = [] (int c, int mode)
    { return [=] (LooperHarness& h) { h.Post ([=] (L& l) { return l.PostMute (c, mode); }); }; };

    const std::vector<std::function<void (LooperHarness&)>> none (6);
    const std::vector<std::function<void (LooperHarness&)>> steps = { nullptr,     solo (2, 1), nullptr,
                                                                      mute (2, 1), solo (2, 0), nullptr };
    const auto plain = RunMuteSteps (none);
    std::vector<std::vector<TornavelLooper::Notification>> notes;
    const auto shaped = RunMuteSteps (steps, &notes);

    for (int c = 0; c < 3; ++c)
        ASSERT_GT (*std::max_element (plain[0][c].begin(), plain[0][c].end()), 0.5f) << "channel " << c << " plays";

    for (int c = 0; c < 8; ++c)
        EXPECT_EQ (shaped[0][c], plain[0][c]) << "nothing muted: no buffer touched";

    // Solo on 2: the other channels fade out, then stay silent.
    EXPECT_EQ (shaped[1][2], plain[1][2]);
    ExpectFaded (shaped[1][0], plain[1][0], false);
    ExpectFaded (shaped[1][1], plain[1][1], false);

    for (int c : { 0, 1, 3, 7 })
        for (float x : shaped[2][c])
            ASSERT_EQ (x, 0.0f);

    std::vector<int> silenced;

    for (const auto& n : notes[1])
        if (n.code == L::NotifyChannelSilenced)
            silenced.push_back (n.value1);

    EXPECT_EQ (silenced, (std::vector<int> { 0, 1, 3, 4, 5, 6, 7 }));

    // Muted and soloed: audible.
    EXPECT_EQ (shaped[3][2], plain[3][2]);
    EXPECT_TRUE (notes[3].empty());

    // Solo off: channel 2 is now only muted and fades out; the rest fade back in.
    ExpectFaded (shaped[4][2], plain[4][2], false);
    ExpectFaded (shaped[4][0], plain[4][0], true);
    ExpectFaded (shaped[4][1], plain[4][1], true);
    std::vector<int> audible;
    silenced.clear();

    for (const auto& n : notes[4])
        (n.code == L::NotifyChannelAudible ? audible : silenced).push_back (n.value1);

    EXPECT_EQ (audible, (std::vector<int> { 0, 1, 3, 4, 5, 6, 7 }));
    EXPECT_EQ (silenced, std::vector<int> { 2 });
    EXPECT_EQ (shaped[5][0], plain[5][0]);
}

TEST (LooperProcess, MuteModes)
{
    struct Case
    {
        bool on;
        int mode;
        bool after;
    };

    const Case cases[] = { { false, 0, false }, { false, 1, true }, { false, 2, true }, { false, 3, false },
                           { true, 0, false },  { true, 1, true },  { true, 2, false }, { true, 3, true } };

    for (const auto& c : cases)
    {
        LooperHarness h;

        if (c.on)
            h.Post ([] (L& l) { return l.PostMute (5, 1); });

        h.Post ([&] (L& l) { return l.PostMute (5, c.mode); });
        h.Run();
        EXPECT_EQ (h.Word (L::SnapshotMuteMask), c.after ? 0x20u : 0u) << "from " << c.on << " mode " << c.mode;
    }
}

TEST (LooperProcess, SnapshotContent)
{
    LooperHarness h;
    h.RecordMainLoop (5); // cursor advances to 1
    h.Post ([&] (L& l) { return l.PostSelectLoopChannel (4, h.At (0), 0); });
    h.PunchInOut (1);
    h.Run (2);
    EXPECT_EQ (h.Word (L::SnapshotRecordingInputs), 2u);
    EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 0x10u);
    EXPECT_EQ (h.Word (L::SnapshotFlags), L::FlagPlaying | L::FlagCanUndo) << "recording loops count as undoable";
    EXPECT_EQ (h.Word (L::SnapshotMemory) & 0xFFFFu, 15u);
    EXPECT_LE (h.Word (L::SnapshotMemory) >> 16, 1u);

    h.PunchInOut (1);
    h.Run (3);
    EXPECT_EQ (h.Word (L::SnapshotRecordingChannels), 0u);
    EXPECT_EQ (h.Word (4), 2u) << "input 1 plays on loop channel 4";
    EXPECT_EQ (h.Word (0), 1u) << "the main loop from input 0 on channel 0";
    EXPECT_EQ (h.Word (L::SnapshotFlags), L::FlagPlaying | L::FlagCanUndo);
    EXPECT_EQ (h.Word (L::SnapshotLoopType), 0u);

    const auto& part = h.looper->GetCurrentPart();
    EXPECT_EQ (h.Word (L::SnapshotPosition),
               L::PackPosition (part.GetPosition(), part.GetMainLoopLength(), part.GetMultiplier(), part.GetStep()));
    EXPECT_NE (h.Word (L::SnapshotPosition), 0u);
}

TEST (LooperProcess, PositionWordIsZeroWithoutAFinishedMainLoop)
{
    LooperHarness h;
    h.PunchInOut (0);
    h.Run (2);
    EXPECT_TRUE (h.looper->IsPlaying());
    EXPECT_EQ (h.Word (L::SnapshotPosition), 0u);
}

TEST (LooperProcess, AnEmptyBlockChangesNothing)
{
    LooperHarness h;
    h.PunchInOut (0);
    const float* in[2] = { h.inputs[0].data(), h.inputs[1].data() };
    float* out[8];

    for (int c = 0; c < 8; ++c)
        out[c] = h.outputs[c].data();

    AudioTimeInfo info;
    info.blockTimeMs = h.Now();
    info.sampleRate = 48000.0f;
    EXPECT_EQ (h.looper->Process (in, out, 0, &info), 0);
    EXPECT_EQ (h.looper->Process (in, out, -5, &info), 0);

    EXPECT_FALSE (h.looper->IsPlaying());
    EXPECT_EQ (h.looper->GetNextSnapshot(), nullptr);
    EXPECT_EQ (h.looper->GetNextNotification(), nullptr);

    h.Run();
    EXPECT_TRUE (h.looper->IsPlaying()) << "the command waited for a real block";
}

TEST (LooperProcess, EveryBlockPublishesWhetherThePartHoldsLoops)
{
    // A main loop, or only a non-rhythmical loop (switched on before the first punch-in).
    for (const bool nonRhythmical : { false, true })
    {
        LooperHarness h;

        if (nonRhythmical)
            h.Command (L::CommandNonRhythmicalLoops);

        h.Run (1);
        EXPECT_FALSE (h.looper->PartHoldsLoops());

        // The posted command alone changes nothing: the block that starts the recording publishes it.
        h.PunchInOut (0);
        EXPECT_FALSE (h.looper->PartHoldsLoops());
        h.Run (1);
        EXPECT_TRUE (h.looper->PartHoldsLoops()) << nonRhythmical;
        EXPECT_EQ (h.looper->GetCurrentPart().GetNonRhythmicalLoops() != nullptr, nonRhythmical);

        h.looper->ResetLoops();
        EXPECT_FALSE (h.looper->PartHoldsLoops());
        h.Run (1);
        EXPECT_FALSE (h.looper->PartHoldsLoops());
    }
}

TEST (LooperProcess, StopWhileTheMainLoopRecordsWaitsForItsLastSamples)
{
    // The stop must wait for the main loop's closing fade and its padding to a
    // multiple of 12, however small the blocks; a transport stopped before would
    // record the loop's end from the next start.
    const int blockSizes[] = { 1, 7, 8, 16, 17, 18, 20, 32, 64, 256, 4096 };
    const int recordings[] = { 600, 1001, 1234, 2411 };

    for (const bool punchOutFirst : { false, true })
        for (const int bs : blockSizes)
        {
            for (const int wanted : recordings)
            {
                SCOPED_TRACE (testing::Message() << "block " << bs << ", about " << wanted << " samples"
                                                 << (punchOutFirst ? ", stopped after the punch-out" : ""));
                LooperHarness h (bs);
                h.signal = [] (int64_t sample) { return 1.0f + (float) sample; };
                const int blocks = std::max (2, (wanted + bs - 1) / bs); // the punch-in waits one block

                h.PunchInOut (0);
                h.Run (blocks);

                if (punchOutFirst)
                {
                    // The stop comes once the punch-out's wait is over, with the loop's
                    // closing fade still running.
                    h.PunchInOut (0);
                    h.Run();
                }

                h.StartStop();

                for (int i = 0; i < 1000 && h.looper->IsPlaying(); ++i)
                    h.Run();

                ASSERT_FALSE (h.looper->IsPlaying());
                const auto& part = h.looper->GetCurrentPart();
                ASSERT_NE (part.GetMainLoop(), nullptr);
                EXPECT_FALSE (part.GetMainLoop()->IsRecording());
                EXPECT_EQ (part.GetRecordingTable().GetCount(), 0);

                const uint32_t recorded = (uint32_t) (blocks * bs);
                const uint32_t length = (recorded + 50 + 11) / 12 * 12;
                ASSERT_EQ (part.GetMainLoopLength(), length);

                // A later start must not add anything to the loop.
                h.StartStop();
                h.Run (std::max (1, 300 / bs));

                const auto samples = Work::Testing::ChainSamples (part.GetMainLoop()->GetChain());
                ASSERT_EQ (samples.size(), length);

                for (uint32_t i = 0; i < length; ++i)
                {
                    const float input = 1.0f + (float) i;

                    if (i >= 50 && i < length - 50)
                        ASSERT_EQ (samples[i], input) << "sample " << i;
                    else
                        ASSERT_TRUE (samples[i] >= 0.0f && samples[i] <= input) << "faded sample " << i;
                }
            }
        }
}

namespace
{
const int smallToLargeBlocks[] = { 1, 2, 7, 8, 12, 13, 16, 20, 32, 64, 256, 4096 };

/** Starts the main loop, records about the given samples and punches out. */
void RecordAndPunchOutMainLoop (LooperHarness& h, int samples = 1000)
{
    const int bs = h.bs;
    h.PunchInOut (0);
    h.Run (std::max (2, samples / bs));
    h.PunchInOut (0);
}

std::vector<uint32_t> LoopLengths (const Part& part)
{
    std::vector<uint32_t> lengths;
    ForEachLoop (part, [&] (const BaseLoop& loop) { lengths.push_back (loop.GetLength()); });
    return lengths;
}
} // namespace

TEST (LooperProcess, StopEndsEveryKindOfRecordingAtEveryBlockSize)
{
    // Each case starts a loop `gap` blocks after what comes before it and posts the
    // stop `gap` blocks later. Blocks of a few samples let the commands meet the
    // main loop's closing fade and padding, which outlast them.
    struct Case
    {
        const char* name;
        bool mainLoop;        // a main loop first
        bool punchOutAtStart; // its punch-out just before the loop below starts
        bool freeLoop;        // else a secondary loop
    };

    const Case cases[] = {
        { "free loop as the main loop ends", true, true, true },
        { "secondary loop as the main loop ends", true, true, false },
        { "free loop after the main loop", true, false, true },
        { "secondary loop after the main loop", true, false, false },
        { "free loop in an empty part", false, false, true },
    };

    for (const auto& c : cases)
        for (const int bs : smallToLargeBlocks)
            for (const int gap : { 0, 1, 4 })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", block " << bs << ", " << gap << " blocks apart");
                LooperHarness h (bs);
                h.settings.advanceCursorAfterRecording = true;

                if (c.mainLoop)
                {
                    RecordAndPunchOutMainLoop (h);

                    if (!c.punchOutAtStart)
                        h.Run (std::max (2, 200 / bs));
                }

                h.Run (gap);

                if (c.freeLoop)
                    h.Command (L::CommandNonRhythmicalLoops);

                h.PunchInOut (0);
                h.Run (gap);
                h.StartStop();
                h.Run();

                for (int i = 0; i < 200000 && h.looper->IsPlaying(); ++i)
                    h.Run();

                ASSERT_FALSE (h.looper->IsPlaying());
                const auto& part = h.looper->GetCurrentPart();
                EXPECT_TRUE (c.freeLoop ? part.GetNonRhythmicalLoops() != nullptr : part.GetSecondaryLoops() != nullptr)
                    << "the loop was started";
                EXPECT_EQ (part.GetRecordingTable().GetCount(), 0);
                ForEachLoop (part, [] (const BaseLoop& loop) { EXPECT_FALSE (loop.IsRecording()); });

                // Nothing records on while the transport stands.
                const auto lengths = LoopLengths (part);
                h.Run (std::max (4, 400 / bs));
                EXPECT_EQ (LoopLengths (part), lengths);
                EXPECT_EQ (part.GetMainLoopLength() % 12, 0u);
            }
}

TEST (LooperProcess, ResyncRightAfterThePunchOutRestartsThePart)
{
    // The resync must wait for the main loop's last samples; in blocks shorter than
    // its closing fade it used to run while the loop still set the position, and
    // was lost.
    for (const int bs : smallToLargeBlocks)
        for (const int gap : { 0, 1, 4 })
        {
            SCOPED_TRACE (testing::Message() << "block " << bs << ", " << gap << " blocks apart");
            uint32_t positions[2] {};

            for (const bool resync : { false, true })
            {
                LooperHarness h (bs);
                // Long enough that the positions compared do not wrap.
                RecordAndPunchOutMainLoop (h, std::max (6000, 16 * bs));
                h.Run (gap);

                if (resync)
                    h.Command (L::CommandPlayResync);

                h.Run (std::max (8, 1000 / bs));
                ASSERT_TRUE (h.looper->GetCurrentPart().HasMainLoopFinished());
                positions[resync ? 1 : 0] = h.looper->GetCurrentPart().GetPosition();
            }

            EXPECT_LT (positions[1], positions[0]);
        }
}

TEST (LooperProcess, LengthCommandsRightAfterThePunchOutFindTheMainLoopFinished)
{
    // Doubling and the loop division need a finished main loop; in blocks shorter
    // than its closing fade they used to be refused as if there were none.
    for (const int bs : smallToLargeBlocks)
        for (const int gap : { 0, 1, 4 })
        {
            SCOPED_TRACE (testing::Message() << "block " << bs << ", " << gap << " blocks apart");
            LooperHarness h (bs);
            RecordAndPunchOutMainLoop (h);
            h.Run (gap);
            h.Command (L::CommandMultiplyDuration);
            h.Command (L::CommandLoopDivision);
            const auto before = h.texts.size();
            h.Run (std::max (4, 200 / bs));

            for (auto i = before; i < h.texts.size(); ++i)
                EXPECT_TRUE (h.texts[i].empty()) << h.texts[i].front();

            EXPECT_EQ (h.looper->GetCurrentPart().GetMultiplier(), 2u);
            EXPECT_EQ (h.looper->GetLoopType(), 2);
        }
}
