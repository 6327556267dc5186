#pragma once

#include "engine/loops/BaseLoop.h"

namespace Work
{
/**
    A loop of fixed length (a fraction or multiple of the main loop), created as
    silence and recorded at the part's position. It wraps onto itself, so a
    recording longer than the loop layers each pass over the one before, and it
    is played from its creation on.
*/
class SecondaryLoop : public BaseLoop
{
public:
    /** A loop of length samples of silence with a full play ramp; null when the
        pool cannot supply it or length is 0. */
    static SecondaryLoop* Create (uint32_t input, uint32_t output, uint32_t channels, uint32_t length);

    /** Plans the end: the closing fade ends delay samples from now (no rounding). */
    void StopRecording (uint32_t delay) noexcept;

    /** Records the block at the part's record position (taken modulo the length):
        forward the block starts there, reversed it ends there. */
    void Record (const float* const* inputs, uint32_t position, bool reverse, uint32_t count) noexcept;

    AudioBlock* Play (float* const* outputs, uint32_t position, bool reverse, uint32_t count,
                      uint32_t* matrix) override;


    bool IsErased() const noexcept { return erased; }
    void SetErased (bool shouldBeErased) noexcept { erased = shouldBeErased; }
    bool IsUndone() const noexcept { return undone; }
    void SetUndone (bool shouldBeUndone) noexcept { undone = shouldBeUndone; }

    SecondaryLoop* next = nullptr; // the part's list

private:
    SecondaryLoop (uint32_t inputIndex, uint32_t outputIndex) noexcept : BaseLoop (inputIndex, outputIndex) {}
    friend class DataMemory;

    bool silentBefore = false;
    bool erased = false;
    bool undone = false;
};
} // namespace Work
