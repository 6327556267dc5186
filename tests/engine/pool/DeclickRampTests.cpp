/*
 * Checks DeclickRamp, a gain that moves by a fixed step each sample over a 50-sample length. The
 * tests cover its state queries, how starting a fade continues from the current gain, the ramped
 * multichannel copy, and the snapping of gains near either end. A step of 0.02 is 1/50, so a full
 * fade between 0 and 1 takes 50 samples.
 */
#include "engine/pool/DeclickRamp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Work;

TEST (DeclickRamp, StateTable)
{
    struct Row
    {
        const char* name;
        DeclickRamp ramp;
        bool silent, moving, fadingOut;
        uint32_t samplesToSilence;
    };

    // Samples to silence is the gain divided by the step size, in either direction: 1.0 / 0.02 =
    // 50, 0.98 / 0.02 = 49, 0.4 / 0.02 = 20. A still ramp reports UINT32_MAX. A gain of 0 that is
    // still fading out counts as moving rather than silent, with 0 samples left.
    const Row rows[] = {
        { "reset", DeclickRamp(), true, false, false, UINT32_MAX },
        { "full", DeclickRamp (1.0f, 0.0f), false, false, false, UINT32_MAX },
        { "fading out from full", DeclickRamp (1.0f, -0.02f), false, true, true, 50 },
        { "fading out at 0.98", DeclickRamp (0.98f, -0.02f), false, true, true, 49 },
        { "fading out at 0.02", DeclickRamp (0.02f, -0.02f), false, true, true, 1 },
        { "fading out at 0", DeclickRamp (0.0f, -0.02f), false, true, true, 0 },
        { "fading in", DeclickRamp (0.4f, 0.02f), false, true, false, 20 },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.ramp.IsSilent(), row.silent) << row.name;
        EXPECT_EQ (row.ramp.IsMoving(), row.moving) << row.name;
        EXPECT_EQ (row.ramp.IsFadingOut(), row.fadingOut) << row.name;
        EXPECT_EQ (row.ramp.GetSamplesToSilence(), row.samplesToSilence) << row.name;
    }

    EXPECT_EQ (DeclickRamp::GetLength(), 50u);
}

TEST (DeclickRamp, StartingFadesJumpsPastTheMiddle)
{
    struct Row
    {
        float gain;
        bool fadeIn;
        float expectedGain, expectedStep;
    };

    // A fade-in from above 0.5 jumps to 1 with no step. A fade-out from 0.5 or below jumps to 0.
    // Otherwise the fade starts from the current gain with a step of ±0.02.
    const Row rows[] = {
        { 0.0f, true, 0.0f, 0.02f },   { 0.4f, true, 0.4f, 0.02f },   { 0.6f, true, 1.0f, 0.0f },
        { 1.0f, false, 1.0f, -0.02f }, { 0.6f, false, 0.6f, -0.02f }, { 0.5f, false, 0.0f, 0.0f },
        { 0.2f, false, 0.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        DeclickRamp ramp;
        ramp.SetGain (row.gain);
        row.fadeIn ? ramp.StartFadeIn() : ramp.StartFadeOut();
        EXPECT_FLOAT_EQ (ramp.GetGain(), row.expectedGain) << row.gain << " " << row.fadeIn;
        EXPECT_FLOAT_EQ (ramp.GetStep(), row.expectedStep) << row.gain << " " << row.fadeIn;
    }
}

TEST (DeclickRamp, RampedCopyFadesInOver50Samples)
{
    // The output is prefilled with -1, so any sample the copy fails to write shows up.
    std::vector<float> ones (60, 1.0f), out (60, -1.0f);
    const float* src[] = { ones.data() };
    float* dst[] = { out.data() };

    DeclickRamp ramp;
    ramp.StartFadeIn();
    ramp.Process (dst, src, 1, 60, false, false, false);

    // Sample i gets gain 0.02 * i, the gain before that sample's step is applied. From sample 50
    // on, the ramp has stopped at 1.
    for (int i = 0; i < 50; ++i)
        EXPECT_NEAR (out[(size_t) i], 0.02f * (float) i, 1.0e-5f) << i;

    for (int i = 50; i < 60; ++i)
        EXPECT_EQ (out[(size_t) i], 1.0f) << i;

    EXPECT_FALSE (ramp.IsMoving());
    EXPECT_EQ (ramp.GetGain(), 1.0f);
}

TEST (DeclickRamp, SnappingCleansOffGridGainsOnly)
{
    struct Row
    {
        const char* name;
        DeclickRamp start;
        float gain, step;
    };

    // A gain within one step of the end it heads for, or resting that near an end, snaps to that
    // end and its step drops to 0. Gains moving away from the near end, or lying on the 0.02 grid,
    // are left as they are.
    const Row rows[] = {
        { "fade-in ending at 0.97", DeclickRamp (0.97f, 0.02f), 1.0f, 0.0f },
        { "still at 0.97", DeclickRamp (0.97f, 0.0f), 1.0f, 0.0f },
        { "fade-out ending at 0.03", DeclickRamp (0.03f, -0.02f), 0.0f, 0.0f },
        { "still at 0.03", DeclickRamp (0.03f, 0.0f), 0.0f, 0.0f },
        { "fade-out at 0.97 is not pushed back", DeclickRamp (0.97f, -0.02f), 0.97f, -0.02f },
        { "fade-in at 0.03 is not pushed back", DeclickRamp (0.03f, 0.02f), 0.03f, 0.02f },
        { "on the grid: fade-out at 0.02", DeclickRamp (0.02f, -0.02f), 0.02f, -0.02f },
        { "on the grid: fade-in at 0.98", DeclickRamp (1.0f - 0.02f, 0.02f), 0.98f, 0.02f },
        { "middle", DeclickRamp (0.5f, -0.02f), 0.5f, -0.02f },
    };

    for (auto row : rows)
    {
        row.start.Snap();
        EXPECT_FLOAT_EQ (row.start.GetGain(), row.gain) << row.name;
        EXPECT_FLOAT_EQ (row.start.GetStep(), row.step) << row.name;
    }
}

TEST (DeclickRamp, ChannelsStartFromTheSameStateAndSilentRampsWriteNothing)
{
    std::vector<float> left (10, 1.0f), right (10, 2.0f), outLeft (10, 0.0f), outRight (10, 0.0f);
    const float* src[] = { left.data(), right.data() };
    float* dst[] = { outLeft.data(), outRight.data() };

    DeclickRamp ramp (1.0f, -0.02f);
    // Both channels scale by the same gain per sample, so the second channel, with twice the
    // input, gets twice the output. Ten steps move the gain from 1 to 0.8.
    ramp.Process (dst, src, 2, 10, true, false, false);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_NEAR (outLeft[(size_t) i], 1.0f - 0.02f * (float) i, 1.0e-5f);
        EXPECT_NEAR (outRight[(size_t) i], 2.0f * (1.0f - 0.02f * (float) i), 1.0e-5f);
    }

    EXPECT_NEAR (ramp.GetGain(), 0.8f, 1.0e-5f);

    DeclickRamp silent;
    silent.Process (dst, src, 2, 10, false, false, false);
    // The silent ramp left outLeft as the first call wrote it: 1.0 * 1.0 at sample 0.
    EXPECT_NEAR (outLeft[0], 1.0f, 1.0e-6f);
}
