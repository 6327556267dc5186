#pragma once

#include <cstdint>

namespace Work
{
/**
    Times the audio blocks and estimates the device's true sample rate.

    Every block's arrival time (on the Work::NowMs clock) and size go into a ring
    of 64 entries; a straight line fitted through (samples so far, time) gives the
    milliseconds per sample, so the rate, and a predicted time of the newest block.
    The block time handed out is the mean of that prediction and the arrival time,
    which takes the jitter of the callback's wake-up out of the event timing.

    A gap of more than 200 ms restarts the measurement: four blocks are ignored,
    and until more than 66 blocks have been stored the nominal rate and the
    arrival time are used. A fit that gives no positive, finite slope (a burst of
    callbacks inside one millisecond), or a rate more than 10% away from the
    device's nominal one (a burst mixed with regular blocks), is not used: the
    last measured rate stays, or the nominal one when there is none yet, and the
    block time is the arrival time.

    Audio thread only.
*/
class CallbackClock
{
public:
    static constexpr int ringSize = 64;
    static constexpr int64_t blocksBeforeEstimate = 66;

    CallbackClock() noexcept { Reset(); }

    /** Back to the state before the first block. */
    void Reset() noexcept;

    /** Records one block; blocks of no samples are ignored. nominalRate is the
        device's own rate, 0 when unknown (then any positive estimate is used). */
    void Update (int numSamples, float nominalRate) noexcept;

    /** The time of the current block: smoothed once the estimate is in use. */
    int64_t GetTime() const noexcept;

    /** When the last block arrived, unsmoothed (0 before the first). */
    int64_t GetArrivalTime() const noexcept { return lastTime; }

    /** True once the measured rate is to be used instead of the nominal one. */
    bool HasMeasuredRate() const noexcept { return blocksTimed > blocksBeforeEstimate && rateValid; }

    float GetSampleRate() const noexcept { return measuredSampleRate; }
    int64_t GetBlocksTimed() const noexcept { return blocksTimed; }

private:
    /** Fits the ring; returns false when the fit gives no usable rate. */
    bool Estimate (float nominalRate, int64_t& predicted) noexcept;

    int64_t times[ringSize];
    int64_t samples[ringSize];
    int writeIndex;
    int count;
    int64_t lastCallbackTime;
    int64_t lastTime;
    int64_t blocksTimed;
    int64_t smoothedTime;
    int skipBlocks;
    float measuredSampleRate;
    bool rateValid;
};
} // namespace Work
