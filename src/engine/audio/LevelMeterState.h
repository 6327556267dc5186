#pragma once

#include <atomic>
#include <cstdint>

namespace Work
{
/**
    The audio half of a level meter: block RMS values averaged over about 40 ms,
    converted to decibels, with the peak held for about 500 ms.

    ProcessBlock and Reset run on the audio thread; the level and the peak are
    atomics that the meter component reads on the message thread (a read may see
    the previous block's value). While no block arrives the message thread calls
    Silence, which writes only atomics: the level and the peak, and a flag that
    has the next block start a new window.

    The window and the hold are whole blocks: the fewest blocks that cover 40 ms
    (at most maxWindowBlocks) and 500 ms. A block of no samples is ignored, and a
    sample rate of 0 (the looper's rate before a device is known) gives a window
    and a hold of one block. A non-finite block level counts as silence.
*/
class LevelMeterState
{
public:
    static constexpr uint32_t maxWindowBlocks = 64;
    static constexpr float silenceDb = -100000.0f;
    static constexpr float initialDb = -100.0f;

    /** Recomputes the window for this block size and rate and clears the meter. */
    void Reset (int numSamples, int sampleRate) noexcept;

    /** One block of samples, scaled by gain. */
    void ProcessBlock (const float* samples, int numSamples, int sampleRate, float gain) noexcept;

    /** Message thread, while no block arrives: the meter shows silence. */
    void Silence() noexcept;

    float GetLevelDb() const noexcept { return levelDb.load (std::memory_order_relaxed); }
    float GetPeakDb() const noexcept { return peakDb.load (std::memory_order_relaxed); }

    uint32_t GetWindowBlocks() const noexcept { return windowBlocks; }
    uint32_t GetPeakHoldBlocks() const noexcept { return peakHoldBlocks; }

private:
    int blockSize = 0;
    int sampleRate = 0;
    float blockLevels[maxWindowBlocks] = {};
    uint32_t ringIndex = 0;
    uint32_t windowBlocks = 1;
    uint32_t peakHoldCount = 0;
    uint32_t peakHoldBlocks = 1;
    std::atomic<float> levelDb { initialDb };
    std::atomic<float> peakDb { initialDb };
    std::atomic<bool> restartWindow { false };
};
} // namespace Work
