/*
 * Tests the sample helpers. A fade-in multiplies sample i of n by i / n and a fade-out by 1 - i /
 * n, so a fade-in never reaches full level and a fade-out starts at it. The channel variants apply
 * the same ramp to the first numChannels pointers. The tests also cover gain to decibel conversion
 * with a silence floor, its inverse, and RMS.
 */
#include "core/SignalTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Work;

TEST (SignalTools, FadesRampLinearlyAcrossTheBlock)
{
    std::vector<float> in (4, 1.0f), out (4, 1.0f);
    ApplyFadeIn (in.data(), 4);
    ApplyFadeOut (out.data(), 4);

    // With n = 4 the fade-in factors are 0/4, 1/4, 2/4 and 3/4.
    EXPECT_EQ (in, (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f }));
    EXPECT_EQ (out, (std::vector<float> { 1.0f, 0.75f, 0.5f, 0.25f }));

    // Scales the signal rather than replacing it.
    std::vector<float> signal { -0.5f, 0.8f };
    ApplyFadeOut (signal.data(), 2);
    // The factors are 1 and 1/2, so -0.5 stays as it is and 0.8 becomes 0.4.
    EXPECT_EQ (signal, (std::vector<float> { -0.5f, 0.4f }));

    float untouched = 3.0f;
    // A count of zero must leave even the pointed-to sample unchanged.
    ApplyFadeIn (&untouched, 0);
    ApplyFadeOut (&untouched, 0);
    EXPECT_EQ (untouched, 3.0f);
}

TEST (SignalTools, ChannelFadesApplyToEveryChannel)
{
    std::vector<float> a (4, 1.0f), b (4, 2.0f), c (4, 5.0f);
    float* channels[] = { a.data(), b.data(), c.data() };

    ApplyFadeInChannels (channels, 2, 4);
    EXPECT_EQ (a, (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f }));
    EXPECT_EQ (b, (std::vector<float> { 0.0f, 0.5f, 1.0f, 1.5f }));
    EXPECT_EQ (c, std::vector<float> (4, 5.0f)) << "beyond numChannels";

    // Offsetting the pointer array fades only c, by 5 times 1, 3/4, 1/2 and 1/4.
    ApplyFadeOutChannels (channels + 2, 1, 4);
    EXPECT_EQ (c, (std::vector<float> { 5.0f, 3.75f, 2.5f, 1.25f }));
}

TEST (SignalTools, GainToDecibels)
{
    struct Case
    {
        float gain, decibels, tolerance;
    };

    // The result is 20 * log10(gain), so 0.5 gives -6.0206 and 10 gives 20. Gains below 1e-6 (-120
    // dB), including zero and negatives, return the fixed floor of -100000.
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f },
        { 0.5f, -6.0206f, 1.0e-4f },
        { 10.0f, 20.0f, 1.0e-4f },
        { 0.000001f, -120.0f, 1.0e-3f }, // the smallest gain that is not silence
        { 0.0000009f, -100000.0f, 0.0f },
        { 0.0f, -100000.0f, 0.0f },
        { -1.0f, -100000.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (GainToDecibels (c.gain), c.decibels, c.tolerance) << "gain " << c.gain;

    // NaN is not caught by the floor and comes back as NaN.
    EXPECT_TRUE (std::isnan (GainToDecibels (std::numeric_limits<float>::quiet_NaN())));
}

TEST (SignalTools, DecibelsToGainInvertsGainToDecibels)
{
    EXPECT_FLOAT_EQ (DecibelsToGain (0.0f), 1.0f);
    EXPECT_NEAR (DecibelsToGain (-6.0206f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (DecibelsToGain (-120.0f), 0.000001f, 1.0e-9f);

    for (float gain : { 0.001f, 0.3f, 0.9f, 2.0f })
        EXPECT_NEAR (DecibelsToGain (GainToDecibels (gain)), gain, gain * 1.0e-5f);
}

TEST (SignalTools, GetRms)
{
    const std::vector<float> square { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };
    const float single = 0.5f;
    const std::vector<float> mixed { 3.0f, 4.0f };

    EXPECT_FLOAT_EQ (GetRms (square.data(), (unsigned) square.size()), 1.0f);
    EXPECT_FLOAT_EQ (GetRms (&single, 1), 0.5f);
    // sqrt((9 + 16) / 2) = sqrt(12.5).
    EXPECT_FLOAT_EQ (GetRms (mixed.data(), 2), std::sqrt (12.5f));
    EXPECT_EQ (GetRms (nullptr, 0), 0.0f) << "an empty block is silence, not NaN";
}
