#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Work::MixerGain
{
/** A parameter on the MIDI scale, clamped so that it always indexes a gain table. */
inline int32_t ClampToTable (int32_t value) noexcept { return value < 0 ? 0 : (value > 127 ? 127 : value); }

/** Adds in[i] x (g0 + i x (g1 - g0) / n) into out[i]. A steady gain (g0 == g1) is a
    plain multiply-add through the vector routines, with the same result per sample. */
inline void AddRamped (const float* in, float* out, int numSamples, float g0, float g1) noexcept
{
    if (g0 == g1)
    {
        juce::FloatVectorOperations::addWithMultiply (out, in, g0, numSamples);
        return;
    }

    const float step = (g1 - g0) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
        out[i] += (g0 + (float) i * step) * in[i];
}

/** Scales x[i] by g0 + i x (g1 - g0) / n in place. A steady gain goes through the
    vector routines: 0 writes exact zeros and 1 leaves the samples as they are. */
inline void ScaleRamped (float* x, int numSamples, float g0, float g1) noexcept
{
    if (g0 == g1)
    {
        if (g0 == 0.0f)
            juce::FloatVectorOperations::clear (x, numSamples);
        else if (g0 != 1.0f)
            juce::FloatVectorOperations::multiply (x, g0, numSamples);

        return;
    }

    const float step = (g1 - g0) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
        x[i] *= g0 + (float) i * step;
}
} // namespace Work::MixerGain
