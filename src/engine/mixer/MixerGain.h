#pragma once

#include <cstdint>

namespace Work::MixerGain
{
/** A parameter on the MIDI scale, clamped so that it always indexes a gain table. */
inline int32_t ClampToTable (int32_t value) noexcept { return value < 0 ? 0 : (value > 127 ? 127 : value); }

/** Adds in[i] x (g0 + i x (g1 - g0) / n) into out[i]; with g0 == g1 a plain multiply-add. */
inline void AddRamped (const float* in, float* out, int numSamples, float g0, float g1) noexcept
{
    if (g0 == g1)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] += g0 * in[i];

        return;
    }

    const float step = (g1 - g0) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
        out[i] += (g0 + (float) i * step) * in[i];
}

/** Scales x[i] by g0 + i x (g1 - g0) / n in place; a steady gain of 0 writes exact zeros. */
inline void ScaleRamped (float* x, int numSamples, float g0, float g1) noexcept
{
    if (g0 == 0.0f && g1 == 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            x[i] = 0.0f;

        return;
    }

    if (g0 == g1)
    {
        for (int i = 0; i < numSamples; ++i)
            x[i] *= g0;

        return;
    }

    const float step = (g1 - g0) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
        x[i] *= g0 + (float) i * step;
}
} // namespace Work::MixerGain
