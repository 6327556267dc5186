/*
 * Tests the three loop kinds outside the looper: each test opens a ScopedDataPool, creates a loop,
 * records block by block from a Rig, stops with a delay and checks the length, the fades and the
 * samples read back from the chain. The main loop's length ends as a multiple of 12 with a
 * 50-sample closing fade; a secondary loop wraps over a fixed length and layers its passes; the
 * non-rhythmical loop keeps its own position and direction. Loops are released while their pool
 * scope is open, and several tests check the pool's used bytes return to 0.
 */
#include "engine/loops/MainLoop.h"
#include "engine/loops/NonRhythmicalLoop.h"
#include "engine/loops/SecondaryLoop.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Work;
using Work::Testing::ChainIsConsistent;
using Work::Testing::ChainSamples;
using Work::Testing::ScopedDataPool;

namespace
{
/** Block buffers for driving loops: input channel 0 carries signal (absolute
    sample index), the outputs are cleared before every block. */
struct Rig
{
    uint32_t blockSize;
    std::vector<float> in[2], out[2];
    const float* inputs[2];
    float* outputs[2];
    uint64_t now = 0; // absolute sample index of the next block's start

    explicit Rig (uint32_t n) : blockSize (n)
    {
        for (int c = 0; c < 2; ++c)
        {
            in[c].assign (n, 0.0f);
            out[c].assign (n, 0.0f);
            // The raw pointer arrays stay valid because the vectors keep their size after
            // construction.
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }

    /** Fills the inputs for the next block of n samples from signal(absolute index). */
    void Feed (uint32_t n, const std::function<float (uint64_t)>& signal)
    {
        // Only the first n samples are written; now is not moved here, callers add the block
        // length after recording.
        for (uint32_t i = 0; i < n; ++i)
            in[0][i] = in[1][i] = signal (now + i);

        std::fill (out[0].begin(), out[0].end(), 0.0f);
        std::fill (out[1].begin(), out[1].end(), 0.0f);
    }
};

float Ones (uint64_t) { return 1.0f; }

/** Records n samples into a main loop in blocks, from a constant input. */
void RecordMain (MainLoop& loop, Rig& rig, uint64_t n)
{
    while (n > 0)
    {
        // The last block may be short: 333 samples at 100 per block are three blocks of 100 and
        // one of 33.
        const uint32_t block = (uint32_t) std::min<uint64_t> (n, rig.blockSize);
        rig.Feed (block, Ones);
        loop.Record (rig.inputs, block);
        rig.now += block;
        n -= block;
    }
}

/** Records until the recording has ended (bounded). */
void RecordToEnd (MainLoop& loop, Rig& rig)
{
    // Capped at 10000 blocks so a recording that never ends fails the assertion instead of
    // hanging.
    for (int i = 0; i < 10000 && loop.IsRecording(); ++i)
        RecordMain (loop, rig, rig.blockSize);

    ASSERT_FALSE (loop.IsRecording());
}
} // namespace

TEST (MainLoop, EndPlanningRoundsTheLengthToAMultipleOf12)
{
    struct Case
    {
        uint32_t recorded, delay, remaining, finalLength;
    };

    // The planned length is recorded plus the larger of the delay and 50, rounded up to 12, and
    // the remaining count is that less recorded less the 50-sample fade: 1000 with delay 300 plans
    // 1308, leaving 1308 - 1000 - 50 = 258; 994 with 62 gives 1056 and 12.
    for (auto c : { Case { 1000, 0, 6, 1056 }, Case { 1000, 300, 258, 1308 }, Case { 1006, 0, 0, 1056 },
                    Case { 1000, 50, 6, 1056 }, Case { 1000, 51, 6, 1056 }, Case { 994, 62, 12, 1056 } })
    {
        ScopedDataPool scope;
        Rig rig (100);
        auto* loop = MainLoop::Create (0, 0, 1);
        loop->StartRecording (0);
        RecordMain (*loop, rig, c.recorded);
        ASSERT_EQ (loop->GetLength(), c.recorded);

        loop->StopRecording (c.delay);
        EXPECT_TRUE (loop->IsStopping());
        EXPECT_EQ (loop->GetRemaining(), c.remaining) << c.recorded << " " << c.delay;
        EXPECT_EQ (loop->GetPlannedLength(), c.finalLength);
        RecordToEnd (*loop, rig);
        EXPECT_EQ (loop->GetLength(), c.finalLength) << c.recorded << " " << c.delay;
        EXPECT_TRUE (ChainIsConsistent (loop->GetChain()));
        loop->Release();
        EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
    }
}

TEST (MainLoop, AClosingFadeAcrossABlockBoundaryLastsExactly50Samples)
{
    const uint32_t n = 64;

    for (uint32_t k : { 1u, 2u, 10u, 48u, 49u, 50u, 64u })
    {
        // Choose the start delay so that the fade begins k samples before a block ends.
        const uint32_t stopDelay = 50 + n - k;
        uint32_t startDelay = 0;

        // Starts recording late enough that recorded plus stopDelay is already a multiple of 12,
        // so no rounding moves the fade: with n 64 and k 10, stopDelay is 104 and 1024 + 104 =
        // 1128 = 94 * 12, so startDelay stays 0.
        while ((16 * n - startDelay + stopDelay) % 12 != 0)
            ++startDelay;

        ScopedDataPool scope;
        Rig rig (n);
        auto* loop = MainLoop::Create (0, 0, 1);
        loop->StartRecording (startDelay);
        RecordMain (*loop, rig, 16 * n);
        const uint32_t recorded = loop->GetLength();
        ASSERT_EQ (recorded, 16 * n - startDelay);

        loop->StopRecording (stopDelay);
        // The n - k samples at full gain fill all but k samples of the next block, so the fade
        // crosses the boundary.
        ASSERT_EQ (loop->GetRemaining(), n - k) << "no rounding needed for k " << k;
        RecordToEnd (*loop, rig);

        const uint32_t length = loop->GetLength();
        EXPECT_EQ (length, recorded + stopDelay) << "k " << k;
        EXPECT_EQ (length % 12, 0u) << "k " << k;

        const auto samples = ChainSamples (loop->GetChain());
        ASSERT_EQ (samples.size(), length);
        // The last full-gain sample sits just before the fade, whose 50 samples step down by 0.02
        // from 1.0 to 0.02.
        EXPECT_EQ (samples[length - 51], 1.0f) << "k " << k;

        for (uint32_t i = 0; i < 50; ++i)
            ASSERT_NEAR (samples[length - 50 + i], 1.0f - 0.02f * (float) i, 1.0e-5f) << "k " << k << " i " << i;

        loop->Release();
    }
}

TEST (MainLoop, EndsThatCutTheFadeShortOrLoseSamplesStillGiveAMultipleOf12)
{
    {
        // Stopped during the fade-in: the ramp is below half, so the recording ends at once.
        ScopedDataPool scope;
        Rig rig (20);
        auto* loop = MainLoop::Create (0, 0, 1);
        loop->StartRecording (0);
        RecordMain (*loop, rig, 20);
        loop->StopRecording (0); // 20 + 50 = 70: 2 more samples, then the fade finds the ramp at 0.44
        RecordMain (*loop, rig, 20);
        EXPECT_FALSE (loop->IsRecording());
        // The 22 samples taken end as a length of 24, the next multiple of 12.
        EXPECT_EQ (loop->GetLength(), 24u);
        EXPECT_TRUE (ChainIsConsistent (loop->GetChain()));
        loop->Release();
    }
    {
        // The pool runs dry in the middle of the recording.
        ScopedDataPool scope;
        Rig rig (100);
        auto* loop = MainLoop::Create (0, 0, 1);
        loop->StartRecording (0);
        RecordMain (*loop, rig, 1000);
        scope.Exhaust();
        RecordMain (*loop, rig, 333);
        loop->StopRecording (0);
        RecordToEnd (*loop, rig);
        EXPECT_EQ (loop->GetLength() % 12, 0u);
        // 996 is the largest multiple of 12 not above the 1000 samples recorded before the pool
        // was exhausted.
        EXPECT_GE (loop->GetLength(), 996u);
        EXPECT_TRUE (ChainIsConsistent (loop->GetChain()));
        scope.GiveBack();
        loop->Release();
        EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
    }
    {
        // Stopped before its first sample: it ends empty.
        ScopedDataPool scope;
        Rig rig (100);
        auto* loop = MainLoop::Create (0, 0, 1);
        // 500 samples of delay are still pending after 300, so the stop ends the recording before
        // any sample is kept.
        loop->StartRecording (500);
        RecordMain (*loop, rig, 300);
        loop->StopRecording (0);
        EXPECT_FALSE (loop->IsRecording());
        RecordMain (*loop, rig, 1000);
        EXPECT_EQ (loop->GetLength(), 0u);
        Rig play (100);
        play.Feed (100, Ones);
        // An empty loop adds nothing to the output.
        loop->Play (play.outputs, 0, false, 100, nullptr);
        EXPECT_EQ (play.out[0], std::vector<float> (100, 0.0f));
        loop->Release();
    }
}

TEST (MainLoop, ALoopShorterThanTheBlockPlaysRoundAndRound)
{
    ScopedDataPool scope;
    Rig rig (10);
    auto* loop = MainLoop::Create (0, 0, 1);
    loop->StartRecording (0);
    RecordMain (*loop, rig, 100);
    loop->StopRecording (0);
    RecordToEnd (*loop, rig);
    // 100 recorded plus the 50-sample fade is 150, rounded up to 156.
    ASSERT_EQ (loop->GetLength(), 156u);
    const auto samples = ChainSamples (loop->GetChain());

    Rig warmUp (100);
    warmUp.Feed (100, Ones);
    loop->Play (warmUp.outputs, 0, false, 100, nullptr); // the first playback fades in

    for (bool reverse : { false, true })
    {
        Rig play (500);
        play.Feed (500, Ones);
        loop->Play (play.outputs, 7, reverse, 500, nullptr);

        for (int64_t k = 0; k < 500; ++k)
        {
            // Reverse playback reads the sample before the position first: at k 7 it reaches -1,
            // which wraps to 155.
            const int64_t p = reverse ? 7 - 1 - k : 7 + k;
            ASSERT_EQ (play.out[0][(size_t) k], samples[(size_t) (((p % 156) + 156) % 156)]) << reverse << " " << k;
        }
    }

    loop->Release();
}

TEST (MainLoop, MuteFadesOver50SamplesAtEveryBlockSize)
{
    for (uint32_t n : { 512u, 32u, 7u })
    {
        ScopedDataPool scope;
        Rig rig (500);
        auto* loop = MainLoop::Create (0, 0, 1);
        loop->StartRecording (0);
        RecordMain (*loop, rig, 1000);
        loop->StopRecording (0);
        RecordToEnd (*loop, rig);

        // Play 400 samples from position 100 (all ones), muting at 128 and unmuting at
        // 256, after a first block that fades the new loop in.
        std::vector<float> heard;
        Rig play (n);
        // Warm-up blocks let the first playback's fade-in finish before anything is measured; with
        // n 512 a single block does it.
        for (uint32_t warm = 0; warm < 100; warm += n)
        {
            play.Feed (n, Ones);
            loop->Play (play.outputs, 0, false, n, nullptr);
        }

        for (uint32_t done = 0; done < 400; done += n)
        {
            const uint32_t block = std::min (n, 400 - done);
            loop->SetMuted (done >= 128 && done < 256 ? true : false);
            play.Feed (block, Ones);
            loop->Play (play.outputs, 100 + done, false, block, nullptr);
            heard.insert (heard.end(), play.out[0].begin(), play.out[0].begin() + block);
        }

        // Mute and unmute take effect at the first block start at or past 128 and 256: with n 7
        // that is 133 and 259; with n 512 the single 400-sample block starts at 0, both round to
        // 512 and no fade is heard.
        const uint32_t muteAt = (128 + n - 1) / n * n, unmuteAt = std::max (muteAt, (256 + n - 1) / n * n);

        for (uint32_t i = 0; i < 400; ++i)
        {
            float expected = 1.0f;

            // The fade-out falls by 0.02 a sample to 0; the fade-in can start from 0 because at
            // least 126 muted samples let the fade-out finish.
            if (i >= muteAt && i < unmuteAt)
                expected = std::max (0.0f, 1.0f - 0.02f * (float) (i - muteAt));
            else if (i >= unmuteAt && unmuteAt > muteAt)
                expected = std::min (1.0f, 0.02f * (float) (i - unmuteAt));

            ASSERT_NEAR (heard[i], expected, 1.0e-5f) << "block " << n << " sample " << i;
        }

        loop->Release();
    }
}

TEST (SecondaryLoop, RecordingLongerThanTheLoopLayersThePasses)
{
    ScopedDataPool scope;
    Rig rig (250);
    // A 1000-sample loop fed i + 1, so each sample's value tells when it was recorded.
    auto* loop = SecondaryLoop::Create (0, 0, 1, 1000);
    auto signal = [] (uint64_t i) { return (float) (i + 1); };
    loop->StartRecording (0);

    for (int block = 0; block < 10; ++block)
    {
        if (block == 9)
            loop->StopRecording (250); // 200 more samples, then 50 of fade: 2500 in all

        rig.Feed (250, signal);
        loop->Record (rig.inputs, (uint32_t) (rig.now % 1000), false, 250);
        rig.now += 250;
    }

    EXPECT_FALSE (loop->IsRecording());
    const auto samples = ChainSamples (loop->GetChain());

    // Positions 0 to 49 hold the first pass's fade-in and 450 to 499 the closing fade, so they are
    // skipped; 50 to 449 hold three passes, e.g. position 50 sums 51, 1051 and 2051.
    for (uint32_t p = 50; p < 450; ++p)
        ASSERT_EQ (samples[p], (float) (p + 1) + (float) (p + 1001) + (float) (p + 2001)) << p;

    // The third pass ended at 500, so from there two layers remain.
    for (uint32_t p = 500; p < 1000; ++p)
        ASSERT_EQ (samples[p], (float) (p + 1) + (float) (p + 1001)) << p;

    loop->Release();
}

TEST (SecondaryLoop, AReversedRecordingFromPosition0StartsAtTheEnd)
{
    ScopedDataPool scope;
    Rig rig (100);
    auto* loop = SecondaryLoop::Create (0, 0, 1, 1000);
    loop->StartRecording (0);
    rig.Feed (100, [] (uint64_t i) { return (float) (i + 1); });
    // Reversed from position 0, the first sample goes to 999 and later ones downwards.
    loop->Record (rig.inputs, 0, true, 100);

    const auto samples = ChainSamples (loop->GetChain());
    EXPECT_EQ (samples[999], 0.0f) << "the fade-in starts at gain 0";
    // The second sample, input 2, gets the ramp's gain of 0.02.
    EXPECT_NEAR (samples[998], 2.0f * 0.02f, 1.0e-6f);
    // Position 939 takes the 61st sample, past the 50-sample fade-in, at full gain; the 100th
    // sample lands on 900 and 899 stays untouched.
    EXPECT_EQ (samples[999 - 60], 61.0f);
    EXPECT_EQ (samples[900], 100.0f);
    EXPECT_EQ (samples[899], 0.0f);
    loop->Release();
}

TEST (SecondaryLoop, StoppingEndsAtOnceWhenTheRampIsAlreadySilent)
{
    struct Case
    {
        uint32_t recordedBeforeStop, delay;
        bool endsAtOnce;
        uint32_t samplesUntilEnd;
    };

    // After a stop, recording lasts the larger of the delay and 50 samples: 51 gives 1 plus the
    // 50-sample fade. After only 10 samples the fade-in ramp is at 0.2, below half, so a stop
    // whose fade would start at once ends it immediately.
    for (auto c : { Case { 10, 0, true, 0 }, Case { 10, 50, true, 0 }, Case { 100, 0, false, 50 },
                    Case { 100, 50, false, 50 }, Case { 100, 51, false, 51 }, Case { 100, 200, false, 200 } })
    {
        ScopedDataPool scope;
        Rig rig (1);
        // One-sample blocks in a 64-sample loop give exact counts.
        auto* loop = SecondaryLoop::Create (0, 0, 1, 64);
        loop->StartRecording (0);

        for (uint32_t i = 0; i < c.recordedBeforeStop; ++i)
        {
            rig.Feed (1, Ones);
            loop->Record (rig.inputs, i, false, 1);
        }

        loop->StopRecording (c.delay);
        EXPECT_EQ (!loop->IsRecording(), c.endsAtOnce) << c.recordedBeforeStop << " " << c.delay;

        uint32_t recorded = 0;

        while (loop->IsRecording() && recorded < 1000)
        {
            rig.Feed (1, Ones);
            loop->Record (rig.inputs, recorded, false, 1);
            ++recorded;
        }

        EXPECT_EQ (recorded, c.samplesUntilEnd) << c.recordedBeforeStop << " " << c.delay;

        // A second stop changes nothing.
        loop->StopRecording (0);
        EXPECT_FALSE (loop->IsRecording());
        loop->Release();
    }
}

TEST (NonRhythmicalLoop, PlaysFromItsStartInItsOwnDirection)
{
    ScopedDataPool scope;
    Rig rig (64);
    auto* loop = NonRhythmicalLoop::Create (0, 0, 1, true);
    loop->StartRecording (0);
    auto signal = [] (uint64_t i) { return (float) (i + 1); };

    for (int block = 0; block < 5; ++block)
    {
        if (block == 3)
            loop->StopRecording (10); // the fade runs 50 samples into the block: 242 samples

        rig.Feed (64, signal);
        loop->Record (rig.inputs, 64);
        rig.now += 64;
    }

    ASSERT_FALSE (loop->IsRecording());
    // No rounding to 12 here: 192 samples before the stop plus the 50-sample fade give 242.
    ASSERT_EQ (loop->GetLength(), 242u);
    EXPECT_EQ (loop->GetPosition(), 0u);
    const auto samples = ChainSamples (loop->GetChain());

    // Recorded while the part played reversed: it plays forward while the part is reversed.
    Rig play (100);
    play.Feed (100, Ones);
    loop->PlayAtOwnPosition (play.outputs, true, 100, nullptr);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_NEAR (play.out[0][i], samples[i] * std::min (1.0f, 0.02f * (float) i), 1.0e-4f) << "first play fades in";
    EXPECT_EQ (loop->GetPosition(), 100u);

    // And backwards while the part plays forward.
    play.Feed (100, Ones);
    loop->PlayAtOwnPosition (play.outputs, false, 100, nullptr);
    // Backwards from position 100, the first sample out is 99 and the last is 0.
    EXPECT_EQ (play.out[0][0], samples[99]);
    EXPECT_EQ (play.out[0][99], samples[0]);
    EXPECT_EQ (loop->GetPosition(), 0u);

    play.Feed (100, Ones);
    loop->PlayAtOwnPosition (play.outputs, false, 100, nullptr);
    // From 0 backwards it wraps to 241; after 100 samples the position is 242 - 100 = 142.
    EXPECT_EQ (play.out[0][0], samples[241]);
    EXPECT_EQ (loop->GetPosition(), 142u);
    loop->Release();
}
