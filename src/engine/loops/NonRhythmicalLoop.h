#pragma once

#include "engine/loops/BaseLoop.h"

namespace Work
{
/**
    A loop of free length, recorded like the main loop and played from its own
    position, unrelated to the part's timing. It plays in the part's direction,
    inverted when it was recorded while the part played reversed, and starts from
    its first sample in the block after its recording ends.
*/
class NonRhythmicalLoop : public BaseLoop
{
public:
    /** A loop with an empty chain and a silent play ramp; null when the pool is full. */
    static NonRhythmicalLoop* Create (uint32_t input, uint32_t output, uint32_t channels, bool recordedReversed);

    /** Plans the end: the closing fade ends delay samples from now (no rounding). */
    void StopRecording (uint32_t delay) noexcept;

    /** Appends the block's input while recording. */
    void Record (const float* const* inputs, uint32_t count) noexcept;

    /** Plays count samples from the loop's own position and moves it on. A loop
        of length 0 plays nothing. */
    AudioBlock* PlayAtOwnPosition (float* const* outputs, bool reverse, uint32_t count, uint32_t* matrix);


    uint32_t GetPosition() const noexcept { return position; }
    bool WasRecordedReversed() const noexcept { return recordedReversed; }

    bool IsErased() const noexcept { return erased; }
    void SetErased (bool shouldBeErased) noexcept { erased = shouldBeErased; }
    bool IsUndone() const noexcept { return undone; }
    void SetUndone (bool shouldBeUndone) noexcept { undone = shouldBeUndone; }

    NonRhythmicalLoop* next = nullptr; // the part's list

private:
    NonRhythmicalLoop (uint32_t inputIndex, uint32_t outputIndex, bool reversed) noexcept :
        BaseLoop (inputIndex, outputIndex), recordedReversed (reversed)
    {
    }

    friend class DataMemory;

    uint32_t position = 0;
    bool silentBefore = true; // as created: silent, so the first playback fades in
    bool erased = false;
    bool undone = false;
    bool recordedReversed = false;
};
} // namespace Work
