/*
 * Drives Part through PartRig, which feeds it synthetic input block by block and keeps every
 * output sample, and checks the results against numbers worked out by hand. The tests cover
 * secondary loop lengths per loop type, the limits on the length multiplier, position wrapping
 * with latency compensation, erase and undo, sample-exact playback over long runs, identical
 * output at every block size, loops of length 0, running without pool memory, and Clear. Most
 * tests open a ScopedDataPool before building the rig so the part's loops have memory to come
 * from.
 */
#include "engine/loops/PartRig.h"
#include "engine/loops/MainLoop.h"
#include "engine/loops/NonRhythmicalLoop.h"
#include "engine/loops/SecondaryLoop.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Work;
using Work::Testing::PartRig;
using Work::Testing::ScopedDataPool;

namespace
{
// Follows the next links to the tail of the secondary list, which the tests take as the loop the
// latest StartLoop appended; returns null when the part has none.
SecondaryLoop* LastSecondary (const Part& part)
{
    SecondaryLoop* loop = part.GetSecondaryLoops();

    while (loop != nullptr && loop->next != nullptr)
        loop = loop->next;

    return loop;
}

// Counts secondary loops by following next links; an empty list gives zero.
uint32_t CountSecondaries (const Part& part)
{
    uint32_t count = 0;

    for (auto* loop = part.GetSecondaryLoops(); loop != nullptr; loop = loop->next)
        ++count;

    return count;
}

// 1 on every multiple of period and 0 elsewhere: with period 100 the impulses fall on samples 0,
// 100, 200 and so on.
float Impulses (uint64_t i, uint64_t period) { return i % period == 0 ? 1.0f : 0.0f; }
} // namespace

TEST (Part, SecondaryLoopLengthsFollowTheLoopType)
{
    ScopedDataPool scope (64u << 20);
    PartRig rig (4096);
    rig.RecordMainLoop (48000);
    ASSERT_EQ (rig.part.GetMainLoopLength(), 48000u);
    // With a step of 1, doubling then extending takes the multiplier from 1 to 2 to 3, so the part
    // spans 3 × 48000 = 144000 samples.
    rig.part.DoubleLength();
    rig.part.ExtendLength();
    ASSERT_EQ (rig.part.GetMultiplier(), 3u);

    // Indexed by loop type, from a main loop of 48000 and a part of 144000: type 0 spans the part,
    // 2 and 7 one main loop, 3, 4 and 5 a half, third and quarter of it, 6 one and a half, 8 three
    // quarters; the entry for type 1 is unused.
    const uint32_t expected[] = { 144000, 0, 48000, 24000, 16000, 12000, 72000, 48000, 36000 };

    for (uint32_t type = 0; type <= 9; ++type)
    {
        const uint32_t before = CountSecondaries (rig.part);
        const bool hadFree = rig.part.GetNonRhythmicalLoops() != nullptr;
        rig.part.StartLoop (0, 1, 1, 0, type, false);

        // Type 1 creates the part's non-rhythmical loop rather than a secondary one, and type 9
        // adds no secondary loop.
        if (type == 1)
        {
            EXPECT_TRUE (!hadFree && rig.part.GetNonRhythmicalLoops() != nullptr);
        }
        else if (type == 9)
        {
            EXPECT_EQ (CountSecondaries (rig.part), before);
        }
        else
        {
            ASSERT_EQ (CountSecondaries (rig.part), before + 1) << type;
            EXPECT_EQ (LastSecondary (rig.part)->GetLength(), expected[type]) << type;
        }
    }

    // The ten starts leave nine entries in the recording table.
    EXPECT_EQ (rig.part.GetRecordingTable().GetCount(), 9);

    // With no main loop, a secondary start creates nothing and registers no recording.
    Part empty ('B');
    empty.StartLoop (0, 1, 1, 0, 0, false);
    EXPECT_EQ (empty.GetSecondaryLoops(), nullptr);
    EXPECT_FALSE (empty.GetRecordingTable().IsRecording());
}

TEST (Part, MultiplierLimits)
{
    // before is the multiplier the set-up reaches, after the one expected once a single double or
    // extend is applied.
    struct Case
    {
        const char* name;
        uint32_t extendsBefore, doublesBefore;
        bool stepFromSecondary;
        bool doubleIt;
        uint32_t before, after;
    };

    // Doubling 32 reaches the limit 64, but 33 would give 66 and is refused; with a step of 4, 60
    // extends to 64, while 61 plus a step of 61 and 64 plus 1 both pass 64 and leave the
    // multiplier as it was.
    const Case cases[] = {
        { "double at 32", 0, 5, false, true, 32, 64 },        { "double at 33", 32, 0, false, true, 33, 33 },
        { "extend by 4 at 60", 3, 0, true, false, 60, 64 },   { "extend by 61 at 61", 60, 0, true, false, 61, 61 },
        { "extend by 1 at 64", 63, 0, false, false, 64, 64 },
    };

    for (const auto& c : cases)
    {
        ScopedDataPool scope;
        PartRig rig (64);
        rig.RecordMainLoop (120);

        for (uint32_t i = 0; i < c.extendsBefore; ++i)
            rig.part.ExtendLength();

        for (uint32_t i = 0; i < c.doublesBefore; ++i)
            rig.part.DoubleLength();

        // Stopping a type-2 secondary sets the step to the multiplier, e.g. 4 after three
        // extensions, after which extending climbs 4, 8, … 60; in the step-61 case the loop never
        // runs because 122 exceeds 61.
        if (c.stepFromSecondary)
        {
            rig.part.StartLoop (0, 1, 1, 0, 2, false);
            rig.part.StopRecording (0, 1, 0);
            ASSERT_EQ (rig.part.GetStep(), rig.part.GetMultiplier()) << c.name;

            while (rig.part.GetMultiplier() + rig.part.GetStep() <= c.before)
                rig.part.ExtendLength();
        }

        ASSERT_EQ (rig.part.GetMultiplier(), c.before) << c.name;
        // A history entry is expected only when the multiplier changes; a refused double or extend
        // leaves the count as it was.
        const uint32_t entries = rig.part.GetHistory().GetCount();
        c.doubleIt ? rig.part.DoubleLength() : rig.part.ExtendLength();
        EXPECT_EQ (rig.part.GetMultiplier(), c.after) << c.name;
        EXPECT_EQ (rig.part.GetHistory().GetCount(), entries + (c.after != c.before ? 1 : 0)) << c.name;
    }
}

TEST (Part, PositionsAndRecordPositionsStayInRange)
{
    struct Case
    {
        const char* name;
        uint32_t mainLength, doubles, latencyIn, latencyOut, blockSize;
        bool reverse;
        uint32_t position, expectedPosition, expectedRecordEnd;
    };

    // expectedRecordEnd: where the first input sample of the block lands in a
    // whole-part secondary loop (forward: the record position; reversed: one below it).
    const Case cases[] = {
        { "forward wraps", 600, 1, 0, 0, 512, false, 1190, 502, 1190 },
        { "reversed wraps", 600, 1, 0, 0, 512, true, 100, 788, 99 },
        { "compensated forward", 600, 1, 300, 200, 512, false, 100, 612, 1056 },
        { "compensated reversed", 600, 1, 300, 200, 512, true, 100, 788, 343 },
        { "small compensation", 600, 1, 100, 100, 512, false, 300, 812, 100 },
        { "reversed part shorter than the block", 120, 0, 0, 0, 512, true, 10, 98, 9 },
        { "compensation longer than the part", 120, 0, 200, 100, 64, false, 10, 74, 102 },
    };

    // Traced: forward, 1190 plus a block of 512 wraps in the 1200-sample part to 502; reversed,
    // 100 − 512 wraps to 788 and the impulse lands at 99; the 120-sample part reversed from 10
    // wraps 10 − 512 to 98; with 100 in and 100 out, 300 advances to 812 and the impulse lands at
    // 300 − 200 = 100.
    for (const auto& c : cases)
    {
        ScopedDataPool scope (8u << 20);
        PartRig rig (c.blockSize, [] (uint64_t) { return 0.0f; });
        rig.RecordMainLoop (c.mainLength);

        for (uint32_t i = 0; i < c.doubles; ++i)
            rig.part.DoubleLength();

        // Each doubling shifts the length left by one: 600 doubled once is 1200.
        const uint32_t partLength = c.mainLength << c.doubles;
        ASSERT_EQ (rig.part.GetPartLength(), partLength) << c.name;

        // A whole-part secondary loop, past its fade-in before the measured block.
        rig.part.StartLoop (0, 1, 1, 0, 0, c.reverse);
        // Latencies and position are applied after this block, so only the measured block sees
        // them.
        rig.Block (c.reverse);
        rig.part.SetLatencies (c.latencyIn, c.latencyOut);
        rig.part.SetPosition (c.position);
        // A single impulse on the first sample of the measured block, so its place in the loop's
        // chain shows where that block's input was written.
        rig.signal = [start = rig.now] (uint64_t i) { return i == start ? 1.0f : 0.0f; };
        auto* loop = LastSecondary (rig.part);
        rig.Block (c.reverse);

        // The previous position is where the measured block started; the position is where it
        // ended.
        EXPECT_EQ (rig.part.GetPreviousPosition(), c.position) << c.name;
        EXPECT_EQ (rig.part.GetPosition(), c.expectedPosition) << c.name;
        const auto samples = Work::Testing::ChainSamples (loop->GetChain());
        // The whole-part loop's chain holds exactly one part length of samples.
        ASSERT_EQ (samples.size(), partLength);
        EXPECT_EQ (samples[c.expectedRecordEnd], 1.0f) << c.name;
    }
}

TEST (Part, ErasingTwiceAddsOneEntryAndUndoBringsTheLoopsBack)
{
    ScopedDataPool scope;
    PartRig rig (32, [] (uint64_t i) { return std::sin ((float) i * 0.05f); });
    rig.RecordMainLoop (240);
    // A type-2 secondary on channel 1, recorded for ten blocks of 32 and then played for twenty.
    rig.part.StartLoop (0, 1, 1, 0, 2, false);

    for (int i = 0; i < 10; ++i)
        rig.Block();

    rig.part.StopRecording (0, 1, 0);

    for (int i = 0; i < 20; ++i)
        rig.Block();

    const uint32_t entries = rig.part.GetHistory().GetCount();
    // The first erase of channel 1 succeeds and adds one history entry; a second finds nothing
    // left, returns false and adds none.
    EXPECT_TRUE (rig.part.EraseChannel (1));
    EXPECT_FALSE (rig.part.EraseChannel (1));
    EXPECT_EQ (rig.part.GetHistory().GetCount(), entries + 1);
    EXPECT_FALSE (rig.part.GetMainLoop()->IsMuted()) << "the main loop plays on another channel";

    // Index in heard where the erase takes effect, since each later block appends 32 samples.
    const size_t erasedAt = rig.heard[1].size();

    for (int i = 0; i < 10; ++i)
        rig.Block();

    // Faded out over 50 samples, then silent.
    for (size_t i = erasedAt + 50; i < rig.heard[1].size(); ++i)
        ASSERT_EQ (rig.heard[1][i], 0.0f) << i;

    // Ten samples into the fade the channel still sounds, so the erase is not an abrupt cut.
    EXPECT_NE (rig.heard[1][erasedAt + 10], 0.0f);

    rig.part.Undo();
    const size_t undoneAt = rig.heard[1].size();

    for (int i = 0; i < 10; ++i)
        rig.Block();

    float loudest = 0.0f;

    // The first 50 samples after the undo are skipped, the span of the fade back in.
    for (size_t i = undoneAt + 50; i < rig.heard[1].size(); ++i)
        loudest = std::max (loudest, std::fabs (rig.heard[1][i]));

    EXPECT_GT (loudest, 0.5f) << "audible again after the undo";

    // The input sine changes by at most 0.05 per sample, so any step of 0.1 or more from the erase
    // onwards would be a click.
    for (size_t i = erasedAt; i + 1 < rig.heard[1].size(); ++i)
        ASSERT_LT (std::fabs (rig.heard[1][i + 1] - rig.heard[1][i]), 0.1f) << "no click at " << i;
}

TEST (Part, ImpulsesOfEveryLoopTypeLandOnTheirSamplesForTenThousandCycles)
{
    // Every sample a loop plays must be the one recorded at that loop position:
    // a played impulse is checked against the position that produced it.
    auto checkImpulses = [] (const std::vector<float>& heard, int64_t loopLength, int64_t impulseAt,
                             const std::function<int64_t (int64_t)>& playedPosition, const std::string& name)
    {
        uint64_t hits = 0;

        for (uint64_t i = 0; i < heard.size(); ++i)
        {
            if (heard[i] == 0.0f)
                continue;

            const int64_t played = playedPosition ((int64_t) i);
            // Maps the played position into 0 to loopLength − 1 even when negative: for length
            // 480, −30 % 480 is −30 in C++, adding 480 gives 450, and % 480 keeps 450.
            ASSERT_EQ (((played % loopLength) + loopLength) % loopLength, impulseAt) << name << " sample " << i;
            // Every nonzero sample must be exactly 1, so no gain or mixing changed the impulse.
            ASSERT_EQ (heard[i], 1.0f) << name;
            ++hits;
        }

        // About one impulse per loop cycle, heard.size() over loopLength, allowing one either way
        // for a partial cycle.
        EXPECT_NEAR ((double) hits, (double) heard.size() / (double) loopLength, 1.0) << name;
    };

    for (bool reverse : { false, true })
    {
        ScopedDataPool scope (8u << 20);
        const uint32_t length = 240;
        PartRig rig (100, [] (uint64_t i) { return i == 100 ? 1.0f : 0.0f; });
        rig.RecordMainLoop (length); // the impulse at main-loop position 100
        rig.part.DoubleLength();     // m = 2: T = 480

        // One secondary loop of each type, each on its own channel, and a
        // non-rhythmical loop, all recording one impulse; then input is silent.
        const uint32_t types[] = { 0, 2, 3, 4, 5, 6, 7, 8 };
        rig.RunTo (rig.now + 1000); // settle
        const uint64_t start = rig.now;
        const uint64_t impulseTime = start + 160;
        rig.signal = [impulseTime] (uint64_t i) { return i == impulseTime ? 1.0f : 0.0f; };

        // Secondary types 0 and 2 to 8 on channels 1 to 8, then the non-rhythmical type 1 on
        // channel 9, all started without delay.
        for (uint32_t k = 0; k < 8; ++k)
            rig.part.StartLoop (0, k + 1, 1, 0, types[k], reverse);

        rig.part.StartLoop (0, 9, 1, 0, 1, reverse);
        // Part position when recording starts; the impulse comes 160 samples later.
        const uint32_t partPosition = rig.part.GetPosition();

        // Five blocks of 100 cover the impulse at start + 160; five more after the stops let the
        // recordings end.
        for (int i = 0; i < 5; ++i)
            rig.Block (reverse);

        for (uint32_t k = 0; k <= 8; ++k)
            rig.part.StopRecording (0, k + 1, 0);

        for (int i = 0; i < 5; ++i)
            rig.Block (reverse);

        // Where the impulse went: part position at impulseTime, modulo each loop's length.
        const int64_t offset = (int64_t) (impulseTime - start);
        // Reversed, the position falls by one per sample and an input sample lands one below it,
        // hence the extra −1.
        const int64_t partAtImpulse = reverse ? (int64_t) partPosition - offset - 1 : (int64_t) partPosition + offset;

        // Play 10,000 main-loop cycles and check every impulse of every channel.
        for (auto& channel : rig.heard)
            channel.clear();

        // Positions are captured after the heard buffers are cleared, so index 0 of each buffer
        // plays at these positions.
        const int64_t partAtPlayStart = rig.part.GetPosition();
        auto* freeLoop = rig.part.GetNonRhythmicalLoops();
        const int64_t freeAtPlayStart = freeLoop->GetPosition();
        const uint64_t playStart = rig.now;

        // 10000 cycles of the 240-sample main loop: 2,400,000 samples, 24,000 blocks of 100.
        while (rig.now < playStart + 10000 * length)
            rig.Block (reverse);

        // Reversed, sample i plays i + 1 below the start, matching the −1 in partAtImpulse.
        auto partPlayed = [&] (int64_t i) { return reverse ? partAtPlayStart - 1 - i : partAtPlayStart + i; };
        const std::string direction = reverse ? " reversed" : " forward";
        checkImpulses (rig.heard[0], length, 100, partPlayed, "main loop" + direction);

        const auto* loop = rig.part.GetSecondaryLoops();

        // Secondary loops are walked in start order, so the kth one is type types[k] on channel k
        // + 1.
        for (uint32_t k = 0; k < 8; ++k, loop = loop->next)
        {
            const int64_t loopLength = loop->GetLength();
            checkImpulses (rig.heard[k + 1], loopLength, ((partAtImpulse % loopLength) + loopLength) % loopLength,
                           partPlayed, "type " + std::to_string (types[k]) + direction);
        }

        // Recorded in the part's direction, the free loop plays forward either way.
        ASSERT_EQ (freeLoop->GetLength(), 550u);
        // 550 is the five recording blocks of 100 plus 50; the impulse sits offset, 160, samples
        // into the free loop in both directions.
        checkImpulses (
            rig.heard[9], 550, offset, [&] (int64_t i) { return freeAtPlayStart + i; }, "non-rhythmical" + direction);
    }
}

TEST (Part, AMainLoopAndALaterSecondaryLoopKeepTheBeatOfTheirInput)
{
    // An impulse every 100 samples; the main loop is 1200 long, so once recorded
    // its impulses must coincide with the input's in every cycle, and so must
    // those of a secondary loop recorded from the same input later.
    ScopedDataPool scope (8u << 20);
    PartRig rig (256, [] (uint64_t i) { return Impulses (i, 100); });
    // The main loop starts at sample 1030, so its impulses sit at loop positions 70, 170, …; 1200
    // being a multiple of 100 keeps them on the input's grid every cycle.
    rig.RecordMainLoop (1200, 1030);
    // A type-2 secondary from input 1 onto channel 1, started at 20000 and stopped at 21300; At
    // turns each absolute time into a delay within the block holding it.
    rig.part.StartLoop (1, 1, 1, rig.At (20000), 2, false);
    rig.part.StopRecording (1, 1, rig.At (21300));
    rig.RunTo (22000);
    // Input goes silent, so everything heard from here comes from the loops.
    rig.signal = [] (uint64_t) { return 0.0f; };

    const uint64_t from = rig.now;
    // 2000 cycles of 1200, 2,400,000 samples.
    rig.RunTo (from + 2000 * 1200);

    for (uint32_t c : { 0u, 1u })
    {
        uint64_t impulses = 0;

        for (uint64_t t = from; t < rig.now; ++t)
        {
            const float v = rig.heard[c][t];

            // Off the 100-sample grid a sample must be silent; on it an impulse is counted but not
            // required.
            if (t % 100 != 0)
                ASSERT_EQ (v, 0.0f) << "channel " << c << " at " << t;
            else if (v != 0.0f)
                ++impulses;
        }

        // Allows up to two missing impulses per 1200-sample cycle: about 24,000 expected minus
        // 4,000 leaves at least 20,000.
        EXPECT_GE (impulses, (rig.now - from) / 100 - 2 * (rig.now - from) / 1200) << "channel " << c;
    }
}

TEST (Part, RecordingAndPlaybackAreTheSameAtEveryBlockSize)
{
    // Starts anywhere, once the loop they need has finished; stops and edits on a
    // boundary common to every block size (a stop less than a fade ahead starts
    // its fade at the block start, and edits act at block starts).
    const uint64_t common = 17 * 4096;
    // A sine of amplitude 0.5 and period 977; its largest step between samples is about 0.5 × 2π /
    // 977 ≈ 0.0032, far under the 0.025 click limit below.
    auto signal = [] (uint64_t i) { return 0.5f * std::sin ((float) (i % 977) * 6.2831853f / 977.0f); };
    // Output per channel from the 4096-sample run, the first size tried, against which every other
    // block size is compared.
    std::vector<float> reference[3];

    // 1, 17, 32 and 256 all divide common = 17 × 4096 = 69632, so each stop and edit lands on a
    // block start at every size.
    for (uint32_t n : { 4096u, 1u, 17u, 32u, 256u })
    {
        ScopedDataPool scope (16u << 20);
        PartRig rig (n, signal);
        rig.part.StartMainLoop (0, 0, 1, rig.At (1234));
        rig.part.StopMainLoopRecording (rig.At (common));
        // A type-3 secondary from input 1 onto channel 1 and a type-6 one from input 0 onto
        // channel 2, each stopped at the next multiple of common.
        rig.part.StartLoop (1, 1, 1, rig.At (common + 8192 + 3001), 3, false);
        rig.part.StopRecording (1, 1, rig.At (2 * common));
        rig.part.StartLoop (0, 2, 1, rig.At (2 * common + 8192 + 5), 6, false);
        rig.part.StopRecording (0, 2, rig.At (3 * common));
        rig.RunTo (3 * common);
        // Erase at 3 × common and undo at 4 × common, both on the shared boundary.
        rig.part.EraseChannel (1);
        rig.RunTo (4 * common);
        rig.part.Undo();
        rig.RunTo (5 * common);

        const uint32_t mainLength = rig.part.GetMainLoopLength();
        // Traced: 69632 − 1234 = 68398 recorded samples plus 50 gives 68448, already 12 × 5704, so
        // the + 11 rounding adds nothing.
        EXPECT_EQ (mainLength, (common - 1234 + 50 + 11) / 12 * 12) << "fade after the stop, rounded up to 12";
        EXPECT_EQ (mainLength % 12, 0u);

        for (uint32_t c = 0; c < 3; ++c)
        {
            std::vector<float> heard (rig.heard[c].begin(), rig.heard[c].begin() + 5 * common);

            float loudest = 0.0f;

            for (float v : heard)
                loudest = std::max (loudest, std::fabs (v));

            EXPECT_GT (loudest, 0.4f) << "channel " << c << " plays";

            for (size_t i = 0; i + 1 < heard.size(); ++i)
                ASSERT_LT (std::fabs (heard[i + 1] - heard[i]), 0.025f)
                    << "block " << n << " channel " << c << " at " << i;

            // Bit-exact equality: the block size must not change a single output sample.
            if (n == 4096)
                reference[c] = heard;
            else
                for (size_t i = 0; i < heard.size(); ++i)
                    ASSERT_EQ (heard[i], reference[c][i]) << "block " << n << " channel " << c << " at " << i;
        }
    }
}

TEST (Part, LoopsOfLength0AreNeverPlayed)
{
    ScopedDataPool scope;
    PartRig rig (64, [] (uint64_t) { return 1.0f; });

    // A main loop stopped before its first sample is discarded: the part is empty again.
    rig.part.StartMainLoop (0, 0, 1, 500);
    rig.Block();
    // The start delay of 500 is beyond the first 64-sample block, so this stop ends the main loop
    // before any sample was recorded.
    rig.part.StopMainLoopRecording (0);
    EXPECT_EQ (rig.part.GetMainLoop(), nullptr);
    EXPECT_FALSE (rig.part.GetRecordingTable().IsRecording());

    // A non-rhythmical loop stopped during its start delay ends empty.
    rig.part.StartLoop (0, 1, 1, 1000, 1, false);
    // Stopped with delay 0 while the start is still 1000 samples away.
    rig.part.StopRecording (0, 1, 0);

    for (int i = 0; i < 50; ++i)
        rig.Block();

    // The non-rhythmical loop stays in the part but with length 0, and no channel may sound.
    EXPECT_EQ (rig.part.GetNonRhythmicalLoops()->GetLength(), 0u);

    for (const auto& channel : rig.heard)
        for (float v : channel)
            ASSERT_EQ (v, 0.0f);

    // With the pool exhausted nothing is created, and nothing is entered in the table.
    rig.part.Clear();
    scope.Exhaust();
    rig.part.StartMainLoop (0, 0, 1, 0);
    rig.part.StartLoop (0, 1, 1, 0, 1, false);
    EXPECT_EQ (rig.part.GetMainLoop(), nullptr);
    EXPECT_EQ (rig.part.GetNonRhythmicalLoops(), nullptr);
    EXPECT_FALSE (rig.part.GetRecordingTable().IsRecording());
    // Processing a block with nothing created must work as well.
    rig.Block();
    scope.GiveBack();
}

TEST (Part, WithoutAPoolNothingIsCreatedOrPlayed)
{
    // With the failing allocator installed globally, DataMemory::CreateInstance leaves no
    // instance, as the assert confirms.
    Work::Testing::FailingAllocator failing (0);
    Work::Testing::ScopedGlobalAllocator scoped (failing);
    DataMemory::CreateInstance();
    ASSERT_EQ (DataMemory::GetInstance(), nullptr);

    PartRig rig (64, [] (uint64_t) { return 1.0f; });
    rig.part.StartMainLoop (0, 0, 1, 0);
    rig.Block();
    rig.part.StopMainLoopRecording (0);
    rig.part.StartLoop (0, 1, 1, 0, 1, false);
    rig.part.StartLoop (0, 1, 1, 0, 2, false);
    // Doubling and a reversed block also run against a part that could create nothing.
    rig.part.DoubleLength();
    rig.Block (true);

    EXPECT_EQ (rig.part.GetMainLoop(), nullptr);
    EXPECT_EQ (rig.part.GetNonRhythmicalLoops(), nullptr);
    EXPECT_EQ (rig.part.GetSecondaryLoops(), nullptr);
    EXPECT_FALSE (rig.part.GetRecordingTable().IsRecording());
    EXPECT_EQ (rig.part.GetPartLength(), 0u);
    // No allocation made through the failing allocator is left alive.
    EXPECT_EQ (failing.GetLiveBlocks(), 0);

    for (const auto& channel : rig.heard)
        for (float v : channel)
            ASSERT_EQ (v, 0.0f);
}

TEST (Part, ASecondStopInTheFadeTailChangesNothing)
{
    ScopedDataPool scope;
    PartRig rig (16, [] (uint64_t) { return 1.0f; });
    rig.RecordMainLoop (240);
    rig.part.StartLoop (0, 1, 1, 0, 2, false);

    for (int i = 0; i < 8; ++i)
        rig.Block();

    rig.part.StopRecording (0, 1, 0);
    // One block of 16 is shorter than the 50-sample closing fade, so recording is still reported
    // on.
    rig.Block();
    ASSERT_TRUE (rig.part.IsRecordingOn (0, 1)) << "still in its closing fade";
    const uint32_t entries = rig.part.GetHistory().GetCount();
    const uint32_t step = rig.part.GetStep();
    // A repeated stop during the fade adds no history entry and leaves the step unchanged.
    rig.part.StopRecording (0, 1, 0);
    EXPECT_EQ (rig.part.GetHistory().GetCount(), entries);
    EXPECT_EQ (rig.part.GetStep(), step);
}

TEST (Part, ClearReturnsEverythingToThePool)
{
    ScopedDataPool scope;
    PartRig rig (64, [] (uint64_t i) { return (float) (i % 7); });
    rig.part.SetLatencies (10, 20);
    rig.RecordMainLoop (240);
    rig.part.StartLoop (0, 1, 1, 0, 3, false);
    rig.part.StartLoop (0, 2, 1, 0, 1, false);

    for (int i = 0; i < 10; ++i)
        rig.Block();

    // Used bytes go from nonzero to zero, so Clear gives back everything the loops took from the
    // pool.
    EXPECT_GT (scope.Pool().GetUsedBytes(), 0u);
    rig.part.Clear();
    EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
    // Multiplier, step and position go back to 1, 1 and 0, while the name built from 'A' remains.
    EXPECT_EQ (rig.part.GetMultiplier(), 1u);
    EXPECT_EQ (rig.part.GetStep(), 1u);
    EXPECT_EQ (rig.part.GetPosition(), 0u);
    EXPECT_EQ (std::string (rig.part.GetName()), "Part A");
}
