#pragma once

#include "engine/loops/BaseLoop.h"

namespace Work
{
/**
    The first recording of a part; its length sets the part's timing and is
    always a multiple of 12, so that halves, thirds and quarters of it are exact.

    The end is planned so that the closing fade finishes on a multiple of 12;
    whatever still shifts the length (a fade cut short because the stop came
    during the fade-in, samples the pool could not take) is made good when the
    recording ends, by a silent placeholder up to the next multiple of 12 (or,
    when the pool cannot supply even that, by trimming the tail back to one).
    A stop before the first sample was recorded ends the loop with length 0;
    the part then discards it.
*/
class MainLoop : public BaseLoop
{
public:
    /** A loop with an empty chain and a silent play ramp; null when the pool is full. */
    static MainLoop* Create (uint32_t input, uint32_t output, uint32_t channels);

    /** Plans the end delay samples from now, rounded up so that the final length
        is a multiple of 12. */
    void StopRecording (uint32_t delay) noexcept;

    /** Appends the block's input while recording. */
    void Record (const float* const* inputs, uint32_t count) noexcept;

    AudioBlock* Play (float* const* outputs, uint32_t position, bool reverse, uint32_t count,
                      uint32_t* matrix) override;


    /** Once the end is planned: the length the loop will have when its closing
        fade has run out (before any correction); otherwise the current length. */
    uint32_t GetPlannedLength() const noexcept;

    /** Samples still to record before the closing fade starts. */
    uint32_t GetRemaining() const noexcept { return remaining; }

    bool IsStopping() const noexcept { return endPlanned; }
    bool IsMuted() const noexcept { return muted; }
    void SetMuted (bool shouldBeMuted) noexcept { muted = shouldBeMuted; }

    static constexpr uint32_t lengthGranularity = 12;

private:
    MainLoop (uint32_t inputIndex, uint32_t outputIndex) noexcept : BaseLoop (inputIndex, outputIndex) {}
    friend class DataMemory;

    void RecordingFinished() noexcept override;
    void TrimTo (uint32_t length) noexcept;

    uint32_t plannedLength = 0;
    bool mutedBefore = true; // as created: silent, so the first playback fades in
    bool muted = false;
};
} // namespace Work
