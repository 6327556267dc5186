#pragma once

#include "engine/pool/BlockSpan.h"
#include "engine/pool/DeclickRamp.h"

#include <cstdint>

namespace Work
{
/**
    One piece of a loop's recorded audio. A loop's audio is a circular, doubly
    linked chain of these records, each covering a stretch of the loop's sample
    positions and either holding one buffer per channel or standing for silence
    (a placeholder). Records and buffers come from the DataMemory pool.

    Invariants kept by every operation: taken in circle order from the block that
    starts at 0, the blocks cover positions 0 to chain length - 1 without gap or
    overlap; every block but the head points to the head, which keeps the chain
    length; no block of a chain with content covers 0 samples. The head is not
    necessarily the block at position 0.

    Writes (record, overdub) and reads (play) run forward or reversed, through an
    optional DeclickRamp that is snapped once per call. A reversed operation of c
    samples at position p covers loop positions p - 1 down to p - c (modulo the
    length); position 0 then stands for the end of the loop. Every operation takes
    the position modulo the chain length, does nothing on a chain of length 0 and
    visits each block at most once per pass of its span, so no call can loop
    forever. When the pool runs dry a write leaves the positions it could not
    store untouched and the chain consistent.

    All operations are real-time safe: they allocate only from the pool.
*/
class AudioBlock
{
public:
    AudioBlock* next = this;
    AudioBlock* previous = this;
    AudioBlock* head = nullptr; // null in the head itself
    uint32_t chainLength = 0;   // meaningful in the head only
    uint32_t count = 0;
    uint32_t start = 0;
    uint32_t channels = 1;
    float* samples[2] = { nullptr, nullptr };

    bool HoldsData() const noexcept;
    uint32_t GetEnd() const noexcept { return start + count; }
    AudioBlock* GetHead() noexcept { return head != nullptr ? head : this; }
    const AudioBlock* GetHead() const noexcept { return head != nullptr ? head : this; }

    /** Allocates a record covering [start, start + count). With a span whose first
        channel is set (and a ramp that is not silent) the record is filled from it;
        otherwise it is a placeholder. Null when the pool cannot supply it. */
    static AudioBlock* Create (const BlockSpan* span, uint32_t channels, uint32_t start, uint32_t count, bool reversed,
                               AudioBlock* head, DeclickRamp* ramp);

    /** Gives the block a buffer of count floats per channel and copies the source
        into them (stored back to front when reversed). On failure the block keeps
        no buffers and its count is unchanged. */
    static bool Fill (AudioBlock* block, const float* const* source, uint32_t count, bool reversed, DeclickRamp* ramp);

    /** Adds the span as a new block at the end of the chain. On a chain without
        content the head itself takes the samples (a placeholder of the span's count
        when it cannot get buffers). A span of 0 samples or a record that cannot be
        created appends nothing. Returns the block that took the samples, or null. */
    static AudioBlock* Append (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp);

    static void SetChainLength (AudioBlock* block, uint32_t length) noexcept;
    static uint32_t GetChainLength (const AudioBlock* block) noexcept;
    static bool HasContent (const AudioBlock* block) noexcept;

    /** Records the span into the chain: overdubs where data is held, turns the
        covered part of a placeholder into data. Returns the block last written. */
    static AudioBlock* Write (AudioBlock* block, const BlockSpan& span, bool reversed, DeclickRamp* ramp);
    static AudioBlock* WriteForward (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp);
    static AudioBlock* WriteReverse (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp);

    /** Adds the chain's samples into the span's buffers. Returns the block last read. */
    static AudioBlock* Read (AudioBlock* block, const BlockSpan& span, bool reversed, DeclickRamp* ramp);
    static AudioBlock* ReadForward (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp);
    static AudioBlock* ReadReverse (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp);

    /** Adds the span into this data block from position span.position on (the part
        that fits in the block). */
    static void MixInto (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp);

    /** Adds the span into this data block backwards, ending at span.position. */
    static void MixIntoReversed (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp);

    /** Returns every block of the circle and their buffers to the pool. */
    static void FreeChain (AudioBlock* block);

    /** Returns the block's buffers to the pool; the block becomes a placeholder. */
    static void FreeData (AudioBlock* block);
};
} // namespace Work
