/*
 * Keeps a level meter's state on the audio thread. ProcessBlock writes each block's scaled RMS
 * into a ring of windowBlocks slots, averages the ring into levelDb, and lets peakDb fall only
 * after a hold. A new block size or rate, or the flag Silence sets, makes the next block call
 * Reset, which sizes and clears the ring.
 */
#include "engine/audio/LevelMeterState.h"

#include "core/SignalTools.h"

#include <cmath>

namespace Work
{
namespace
{
/** The fewest blocks of blockMs that cover boundMs; at least one. */
uint32_t BlocksCovering (double boundMs, double blockMs) noexcept
{
    if (!(blockMs > 0.0) || !std::isfinite (blockMs))
        return 1;

    // The small subtraction keeps rounding error from adding a block: 512 samples at 48000 Hz give
    // 10.67 ms blocks, and 40 ms needs ceil(3.75) = 4 blocks.
    const double blocks = std::ceil (boundMs / blockMs - 1e-6);
    return blocks < 1.0 ? 1u : (blocks > 4294967295.0 ? 4294967295u : (uint32_t) blocks);
}
} // namespace

void LevelMeterState::Reset (int numSamples, int rate) noexcept
{
    blockSize = numSamples;
    sampleRate = rate;

    const double blockMs = rate > 0 && numSamples > 0 ? (double) numSamples * 1000.0 / (double) rate : 0.0;
    const uint32_t window = rate > 0 ? BlocksCovering (40.0, blockMs) : 1;
    // The cap keeps the ring inside blockLevels.
    windowBlocks = window < maxWindowBlocks ? window : maxWindowBlocks;
    peakHoldBlocks = rate > 0 ? BlocksCovering (500.0, blockMs) : 1;
    peakHoldCount = 0;

    for (uint32_t i = 0; i < windowBlocks; ++i)
        blockLevels[i] = 0.0f;

    ringIndex = 0;
    levelDb.store (initialDb, std::memory_order_relaxed);
    peakDb.store (initialDb, std::memory_order_relaxed);
}

void LevelMeterState::Silence() noexcept
{
    restartWindow.store (true, std::memory_order_relaxed);
    levelDb.store (silenceDb, std::memory_order_relaxed);
    peakDb.store (silenceDb, std::memory_order_relaxed);
}

void LevelMeterState::ProcessBlock (const float* samples, int numSamples, int rate, float gain) noexcept
{
    if (numSamples <= 0 || samples == nullptr)
        return;

    if (numSamples != blockSize || rate != sampleRate || restartWindow.load (std::memory_order_relaxed))
    {
        // The flag is cleared before Reset, so a Silence arriving meanwhile restarts the following
        // window too.
        restartWindow.store (false, std::memory_order_relaxed);
        Reset (numSamples, rate);
    }

    const float level = GetRms (samples, (unsigned) numSamples) * gain;
    blockLevels[ringIndex] = std::isfinite (level) ? level : 0.0f;

    float sum = 0.0f;

    for (uint32_t i = 0; i < windowBlocks; ++i)
        sum += blockLevels[i];

    const float meanDb = GainToDecibels (sum / (float) windowBlocks);
    const float newLevelDb = std::isfinite (meanDb) ? meanDb : silenceDb;
    levelDb.store (newLevelDb, std::memory_order_relaxed);

    // A lower level replaces the peak only after more than peakHoldBlocks blocks.
    if (newLevelDb >= GetPeakDb())
    {
        peakDb.store (newLevelDb, std::memory_order_relaxed);
        peakHoldCount = 0;
    }
    else if (++peakHoldCount > peakHoldBlocks)
    {
        peakDb.store (newLevelDb, std::memory_order_relaxed);
        peakHoldCount = 0;
    }

    // Reset zeroes ringIndex, so it stays below a shrunken windowBlocks.
    ringIndex = (ringIndex + 1) % windowBlocks;
}
} // namespace Work
