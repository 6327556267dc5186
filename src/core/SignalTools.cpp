/*
 * Provides fades, gain and decibel conversions, and RMS, each as a plain loop over the caller's
 * samples with no shared state.
 */
#include "core/SignalTools.h"

#include <cmath>
#include <cstdint>

namespace Work
{
namespace
{
constexpr float ln10 = 2.3025851f;
constexpr float silenceDecibels = -100000.0f;

// A float literal: as a double, 0.000001 lies above the float nearest to it, so
// a gain of 0.000001f would wrongly count as silence.
constexpr float smallestGain = 0.000001f;
} // namespace

void ApplyFadeIn (float* x, int n)
{
    // For n = 4 the gains are 0, 0.25, 0.5 and 0.75. When n is zero or less, the loop does
    // nothing.
    const float length = (float) (uint32_t) n;

    for (int i = 0; i < n; ++i)
        x[i] *= (float) (uint32_t) i / length;
}

void ApplyFadeOut (float* x, int n)
{
    const float length = (float) (uint32_t) n;

    // For n = 4 the gains are 1, 0.75, 0.5 and 0.25, so the last sample never reaches silence.
    for (int i = 0; i < n; ++i)
        x[i] *= (float) (uint32_t) (n - i) / length;
}

void ApplyFadeInChannels (float** channels, int numChannels, int n)
{
    for (int c = 0; c < numChannels; ++c)
        ApplyFadeIn (channels[c], n);
}

void ApplyFadeOutChannels (float** channels, int numChannels, int n)
{
    for (int c = 0; c < numChannels; ++c)
        ApplyFadeOut (channels[c], n);
}

float GainToDecibels (float gain)
{
    // NaN fails the comparison, so it is tested separately and comes back from logf as NaN. Zero
    // and negative gains give the silence value.
    if (gain >= smallestGain || std::isnan (gain))
        return logf (gain) / ln10 * 20.0f;

    return silenceDecibels;
}

float DecibelsToGain (float decibels) { return expf (ln10 * decibels / 20.0f); }

float GetRms (const float* x, unsigned n)
{
    if (n == 0)
        return 0.0f;

    float sum = 0.0f;

    for (unsigned i = 0; i < n; ++i)
        sum += x[i] * x[i];

    return sqrtf (sum / (float) n);
}
} // namespace Work
