/*
 * Holds a looped track as a circular doubly linked chain of records, each covering count positions
 * from start. A record with a buffer per channel holds samples; one without is a silent
 * placeholder. The head record carries the chain length. Reads and writes start from any record
 * and wrap at the chain length, and writes split placeholders where data lands. Samples pass
 * through a declick ramp: each public operation copies it into a RampRun, advances the copy, and
 * writes it back once. Records and buffers come from the data pool.
 */
#include "engine/pool/AudioBlock.h"

#include "core/ByteTools.h"
#include "engine/pool/DataMemory.h"

#include <algorithm>
#include <cassert>

namespace Work
{
namespace
{
/** The ramp as it moves through one whole operation; written back and snapped once at the end. */
class RampRun
{
public:
    // With no ramp, the copy is a default that is never written back, IsSilent is false and
    // Transfer uses the plain static copy.
    explicit RampRun (DeclickRamp* ramp) : target (ramp), state (ramp != nullptr ? *ramp : DeclickRamp (1.0f, 0.0f)) {}

    // Writes the advanced state back and snaps it once, when the public operation returns.
    // Operations rejected before a RampRun is made leave the ramp untouched.
    ~RampRun()
    {
        if (target != nullptr)
        {
            *target = state;
            target->Snap();
        }
    }

    bool IsSilent() const noexcept { return target != nullptr && state.IsSilent(); }

    void Transfer (float* const* dst, const float* const* src, uint32_t channels, uint32_t n, bool add,
                   bool dstBackwards, bool srcBackwards) noexcept
    {
        if (target != nullptr)
            state.Process (dst, src, channels, n, add, dstBackwards, srcBackwards);
        else
            DeclickRamp::Transfer (dst, src, channels, n, add, dstBackwards, srcBackwards);
    }

    // Moves the ramp over samples that were not transferred, such as placeholders being read or
    // failed allocations, so later samples meet the ramp at the point their position puts them.
    void Skip (uint32_t n) noexcept
    {
        if (target != nullptr)
            state.Advance (n);
    }

private:
    DeclickRamp* target;
    DeclickRamp state;
};

/** Channel pointers moved along a span as it is consumed piece by piece. */
struct Cursor
{
    float* channel[2];
    uint32_t channels;

    // Copies the span's pointers; only the first channels of them are advanced.
    explicit Cursor (const BlockSpan& span) : channel { span.channel[0], span.channel[1] }, channels (span.channels) {}

    void Advance (uint32_t n) noexcept
    {
        for (uint32_t c = 0; c < channels; ++c)
            channel[c] += n;
    }
};

DataMemory* Pool() noexcept { return DataMemory::GetInstance(); }

bool SpanFits (const AudioBlock* block, const BlockSpan& span) noexcept
{
    // A span fits when it has at least the head's channel count and a non-null pointer for each of
    // those channels; extra channels are ignored.
    if (span.channels < block->GetHead()->channels)
        return false;

    for (uint32_t c = 0; c < block->GetHead()->channels; ++c)
        if (span.channel[c] == nullptr)
            return false;

    return true;
}

// Splices added into the circle just before block; block and its predecessor must already be
// linked.
void LinkBefore (AudioBlock* block, AudioBlock* added) noexcept
{
    added->next = block;
    added->previous = block->previous;
    block->previous->next = added;
    block->previous = added;
}

// Inserting after block is inserting before its successor; with a single record, both neighbours
// are the record itself.
void LinkAfter (AudioBlock* block, AudioBlock* added) noexcept { LinkBefore (block->next, added); }

void Release (AudioBlock* block) noexcept
{
    AudioBlock::FreeData (block);

    if (auto* pool = Pool())
        pool->Delete (block);
}

/** Starts loading the record that a forward or reversed walk reaches next, so
    that following the link does not wait for memory. */
inline void PrefetchNeighbour (const AudioBlock* block, bool forward) noexcept
{
    __builtin_prefetch (forward ? block->next : block->previous);
}

/** The block containing position p (0 <= p < chain length). */
AudioBlock* Locate (AudioBlock* block, uint32_t p) noexcept
{
    // Walks forward until p is below the block's end, then back until p is at or above its start.
    // For a p within the chain the circle guarantees a match from any starting block.
    while (p >= block->GetEnd())
        block = block->next;

    while (p < block->start)
        block = block->previous;

    return block;
}

/** The block containing position p - 1 (0 < p <= chain length). */
AudioBlock* LocateEndingAt (AudioBlock* block, uint32_t p) noexcept
{
    // The same walk with the end inclusive and the start exclusive. Example: p = 50 on blocks [0,
    // 50) and [50, 80) selects the first, whose last sample is 49.
    while (p > block->GetEnd())
        block = block->next;

    while (p <= block->start)
        block = block->previous;

    return block;
}

bool FillFrom (AudioBlock* block, const float* const* source, uint32_t count, bool reversed, RampRun& run)
{
    auto* pool = Pool();

    // Count zero and byte sizes that would overflow 32 bits are rejected before anything is freed,
    // so the old data stays; the ramp still moves past them.
    if (count == 0 || count > UINT32_MAX / sizeof (float) || pool == nullptr)
    {
        run.Skip (count);
        return false;
    }

    // The old buffers go first. From here on, a failed allocation leaves the block as a
    // placeholder with its old count, because FreeData has nulled the pointers.
    AudioBlock::FreeData (block);
    float* buffers[2] = { nullptr, nullptr };

    for (uint32_t c = 0; c < block->channels; ++c)
    {
        buffers[c] = static_cast<float*> (pool->Allocate (count * (uint32_t) sizeof (float)));

        if (buffers[c] == nullptr)
        {
            for (uint32_t d = 0; d < c; ++d)
                pool->Free (buffers[d]);

            run.Skip (count);
            return false;
        }
    }

    // A silent ramp or a missing source gives an allocated block of exact zeros, not a
    // placeholder.
    if (run.IsSilent() || source == nullptr || source[0] == nullptr)
    {
        for (uint32_t c = 0; c < block->channels; ++c)
            ZeroBytes (buffers[c], count * (uint32_t) sizeof (float));
    }
    else if (reversed)
    {
        // Reversed: the destination pointers start at the last sample and step backwards, so
        // source sample 0 lands at count − 1.
        float* lastSamples[2] = { buffers[0] + count - 1, buffers[1] != nullptr ? buffers[1] + count - 1 : nullptr };
        run.Transfer (lastSamples, source, block->channels, count, false, true, false);
    }
    else
    {
        run.Transfer (buffers, source, block->channels, count, false, false, false);
    }

    block->samples[0] = buffers[0];
    block->samples[1] = buffers[1];
    block->count = count;
    return true;
}

/** A new record, filled from source unless source is null or the ramp is silent. */
AudioBlock* CreateFrom (const float* const* source, uint32_t channels, uint32_t start, uint32_t count, bool reversed,
                        AudioBlock* head, RampRun& run)
{
    // A filled record of count 0 is refused, since FillFrom rejects it. An unfilled record is a
    // placeholder and leaves the ramp where it is.
    const bool filled = source != nullptr && source[0] != nullptr && !run.IsSilent();
    auto* pool = Pool();
    auto* block = pool != nullptr && (count > 0 || !filled) ? pool->New<AudioBlock>() : nullptr;

    if (block == nullptr)
    {
        run.Skip (count);
        return nullptr;
    }

    block->head = head;
    // The channel count is forced to 1 or 2, the size of samples.
    block->channels = std::clamp (channels, 1u, 2u);
    block->start = start;
    block->count = count;

    if (filled && !FillFrom (block, source, count, reversed, run))
    {
        pool->Delete (block);
        return nullptr;
    }

    return block;
}

/** Puts count samples of source on positions [from, from + count) of the block that
    contains them: added to data, or split out of a placeholder as a new data block.
    Reversed sources run from the highest position down. Returns the block that
    holds the positions afterwards. */
AudioBlock* PlacePiece (AudioBlock* block, uint32_t from, uint32_t count, const float* const* source, bool reversed,
                        RampRun& run)
{
    const uint32_t end = block->GetEnd();
    const uint32_t channels = block->channels;

    if (block->HoldsData())
    {
        // Reversed pieces are addressed from their last position. Example: from = 10, count = 5,
        // start = 0 gives index 14, and the destination walks down to 10.
        const uint32_t index = reversed ? from + count - 1 - block->start : from - block->start;
        float* dst[2] = { block->samples[0] + index,
                          block->samples[1] != nullptr ? block->samples[1] + index : nullptr };
        run.Transfer (dst, source, channels, count, true, reversed, false);
        return block;
    }

    if (run.IsSilent())
        return block; // silence into silence: the placeholder stays as it is

    // The piece covers the whole placeholder, which becomes a data block in place; if the fill
    // fails it stays a placeholder.
    if (from == block->start && count == block->count)
    {
        FillFrom (block, source, count, reversed, run);
        return block;
    }

    auto* head = block->GetHead();

    // For a piece at the placeholder's front, the new block goes before it and the placeholder
    // gives up its first count positions.
    if (from == block->start)
    {
        auto* added = CreateFrom (source, channels, from, count, reversed, head, run);

        if (added == nullptr)
            return block;

        LinkBefore (block, added);
        block->start += count;
        block->count -= count;
        return added;
    }

    // For a piece at the placeholder's back, the new block goes after it and the placeholder is
    // shortened.
    if (from + count == end)
    {
        auto* added = CreateFrom (source, channels, from, count, reversed, head, run);

        if (added == nullptr)
            return block;

        LinkAfter (block, added);
        block->count -= count;
        return added;
    }

    // For a piece in the middle, placeholder [0, 100) with piece [30, 50) becomes placeholder [0,
    // 30), data [30, 50) and the original record as [50, 100). Both new records exist before
    // anything is linked, so a failure leaves the chain unchanged.
    auto* before = CreateFrom (nullptr, channels, block->start, from - block->start, false, head, run);

    // The ramp is moved over the piece here, because the unfilled CreateFrom did not move it.
    if (before == nullptr)
    {
        run.Skip (count);
        return block;
    }

    auto* added = CreateFrom (source, channels, from, count, reversed, head, run);

    if (added == nullptr)
    {
        // before is not linked yet, so releasing it is enough; the failed CreateFrom has already
        // moved the ramp.
        Release (before);
        return block;
    }

    LinkBefore (block, before);
    LinkBefore (block, added);
    block->start = from + count;
    block->count = end - block->start;
    return added;
}

AudioBlock* WriteForwardFrom (AudioBlock* block, const BlockSpan& span, RampRun& run)
{
    const uint32_t length = AudioBlock::GetChainLength (block);
    // Positions wrap at the chain length, so a span longer than the chain passes some positions
    // more than once.
    uint32_t p = span.position % length;
    Cursor cursor (span);

    for (uint32_t left = span.count; left > 0;)
    {
        block = Locate (block, p);
        PrefetchNeighbour (block, true);
        // A piece never crosses a block end, so PlacePiece always deals with a single block.
        const uint32_t n = std::min (left, block->GetEnd() - p);
        block = PlacePiece (block, p, n, cursor.channel, false, run);
        cursor.Advance (n);
        left -= n;
        p += n;

        if (p >= length)
            p = 0;
    }

    // Returns the block of the last piece; the next search can start from there.
    return block;
}

AudioBlock* WriteReverseFrom (AudioBlock* block, const BlockSpan& span, RampRun& run)
{
    const uint32_t length = AudioBlock::GetChainLength (block);
    uint32_t p = span.position % length;
    Cursor cursor (span);

    for (uint32_t left = span.count; left > 0;)
    {
        // Reverse walks treat p as an exclusive end, so 0 means the end of the chain. With length
        // 100, position 10 and count 30, positions 9 down to 0 are written, then 99 down to 80.
        if (p == 0)
            p = length;

        block = LocateEndingAt (block, p);
        PrefetchNeighbour (block, false);
        const uint32_t n = std::min (left, p - block->start);
        block = PlacePiece (block, p - n, n, cursor.channel, true, run);
        cursor.Advance (n);
        left -= n;
        p -= n;
    }

    return block;
}

AudioBlock* ReadForwardFrom (AudioBlock* block, const BlockSpan& span, RampRun& run)
{
    const uint32_t length = AudioBlock::GetChainLength (block);
    uint32_t p = span.position % length;
    Cursor cursor (span);

    for (uint32_t left = span.count; left > 0;)
    {
        block = Locate (block, p);
        PrefetchNeighbour (block, true);
        const uint32_t n = std::min (left, block->GetEnd() - p);

        // Reads add into the destination. A placeholder adds nothing, but the ramp still moves
        // over it.
        if (block->HoldsData())
        {
            const uint32_t index = p - block->start;
            const float* src[2] = { block->samples[0] + index,
                                    block->samples[1] != nullptr ? block->samples[1] + index : nullptr };
            run.Transfer (cursor.channel, src, block->channels, n, true, false, false);
        }
        else
        {
            run.Skip (n);
        }

        cursor.Advance (n);
        left -= n;
        p += n;

        if (p >= length)
            p = 0;
    }

    return block;
}

AudioBlock* ReadReverseFrom (AudioBlock* block, const BlockSpan& span, RampRun& run)
{
    const uint32_t length = AudioBlock::GetChainLength (block);
    uint32_t p = span.position % length;
    Cursor cursor (span);

    for (uint32_t left = span.count; left > 0;)
    {
        if (p == 0)
            p = length;

        block = LocateEndingAt (block, p);
        PrefetchNeighbour (block, false);
        const uint32_t n = std::min (left, p - block->start);

        if (block->HoldsData())
        {
            // Starts at the piece's highest position, p − 1, and reads backwards.
            const uint32_t index = p - block->start - 1;
            const float* src[2] = { block->samples[0] + index,
                                    block->samples[1] != nullptr ? block->samples[1] + index : nullptr };
            run.Transfer (cursor.channel, src, block->channels, n, true, false, true);
        }
        else
        {
            run.Skip (n);
        }

        cursor.Advance (n);
        left -= n;
        p -= n;
    }

    return block;
}

bool CanOperate (const AudioBlock* block, const BlockSpan& span) noexcept
{
    // The chain length is checked before any position is taken modulo it, so a length of 0 never
    // divides.
    return block != nullptr && span.count > 0 && AudioBlock::GetChainLength (block) > 0 && SpanFits (block, span);
}
} // namespace

bool AudioBlock::HoldsData() const noexcept
{
    for (uint32_t c = 0; c < channels; ++c)
        if (samples[c] == nullptr)
            return false;

    // A block with no channels never counts as holding data.
    return channels > 0;
}

AudioBlock* AudioBlock::Create (const BlockSpan* span, uint32_t channels, uint32_t start, uint32_t count, bool reversed,
                                AudioBlock* head, DeclickRamp* ramp)
{
    RampRun run (ramp);
    return CreateFrom (span != nullptr ? span->channel : nullptr, channels, start, count, reversed, head, run);
}

bool AudioBlock::Fill (AudioBlock* block, const float* const* source, uint32_t count, bool reversed, DeclickRamp* ramp)
{
    if (block == nullptr)
        return false;

    RampRun run (ramp);
    return FillFrom (block, source, count, reversed, run);
}

AudioBlock* AudioBlock::Append (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp)
{
    if (block == nullptr || span.count == 0)
        return nullptr;

    auto* head = block->GetHead();
    // A span that does not fit is appended as silence: the length grows but no samples are copied.
    const bool fromSource = span.channel[0] != nullptr && SpanFits (head, span);
    RampRun run (ramp);

    if (head->chainLength == 0)
    {
        // The first samples of a chain go into its head; if they cannot be stored
        // the head still covers them as silence, so the timing is kept.
        if (!fromSource || run.IsSilent() || !FillFrom (head, span.channel, span.count, false, run))
            head->count = span.count;

        head->chainLength = span.count;
        return head;
    }

    // Growth past the 32-bit position range is refused, and the chain is left unchanged.
    if (head->chainLength > UINT32_MAX - span.count)
        return nullptr;

    auto* added = CreateFrom (fromSource ? span.channel : nullptr, head->channels, head->chainLength, span.count, false,
                              head, run);

    if (added == nullptr)
        return nullptr;

    // The record before the head normally ends at the chain length; when it does not, the record
    // that does is searched for.
    auto* last = head->previous;

    if (last->GetEnd() != head->chainLength)
        last = LocateEndingAt (head, head->chainLength);

    LinkAfter (last, added);
    head->chainLength += span.count;
    return added;
}

void AudioBlock::SetChainLength (AudioBlock* block, uint32_t length) noexcept
{
    if (block == nullptr)
        return;

    block->chainLength = length;
    // Written on both records, because GetChainLength reads only the head.
    block->GetHead()->chainLength = length;
}

uint32_t AudioBlock::GetChainLength (const AudioBlock* block) noexcept
{
    return block != nullptr ? block->GetHead()->chainLength : 0;
}

bool AudioBlock::HasContent (const AudioBlock* block) noexcept
{
    return block != nullptr && (block->head != nullptr || block->chainLength != 0);
}

AudioBlock* AudioBlock::Write (AudioBlock* block, const BlockSpan& span, bool reversed, DeclickRamp* ramp)
{
    return reversed ? WriteReverse (block, span, ramp) : WriteForward (block, span, ramp);
}

AudioBlock* AudioBlock::WriteForward (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp)
{
    if (!CanOperate (block, span))
        return block;

    RampRun run (ramp);
    return WriteForwardFrom (block, span, run);
}

AudioBlock* AudioBlock::WriteReverse (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp)
{
    if (!CanOperate (block, span))
        return block;

    RampRun run (ramp);
    return WriteReverseFrom (block, span, run);
}

AudioBlock* AudioBlock::Read (AudioBlock* block, const BlockSpan& span, bool reversed, DeclickRamp* ramp)
{
    return reversed ? ReadReverse (block, span, ramp) : ReadForward (block, span, ramp);
}

AudioBlock* AudioBlock::ReadForward (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp)
{
    if (!CanOperate (block, span))
        return block;

    RampRun run (ramp);
    return ReadForwardFrom (block, span, run);
}

AudioBlock* AudioBlock::ReadReverse (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp)
{
    if (!CanOperate (block, span))
        return block;

    RampRun run (ramp);
    return ReadReverseFrom (block, span, run);
}

void AudioBlock::MixInto (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp)
{
    if (!CanOperate (block, span) || !block->HoldsData())
        return;

    // MixInto touches only this block. A position outside it does nothing, and the count is
    // clipped at the block's end without wrapping.
    const uint32_t p = span.position % GetChainLength (block);

    if (p < block->start || p >= block->GetEnd())
        return;

    RampRun run (ramp);
    PlacePiece (block, p, std::min (span.count, block->GetEnd() - p), span.channel, false, run);
}

void AudioBlock::MixIntoReversed (AudioBlock* block, const BlockSpan& span, DeclickRamp* ramp)
{
    if (!CanOperate (block, span) || !block->HoldsData())
        return;

    const uint32_t length = GetChainLength (block);
    uint32_t p = span.position % length;

    // A position that wrapped to 0 is read as the end of a block that ends at the chain end.
    // Example: length 100, block [80, 100), position 0 becomes 100.
    if (p == block->GetEnd() % length)
        p = block->GetEnd();

    if (p <= block->start || p > block->GetEnd())
        return;

    const uint32_t n = std::min (span.count, p - block->start);
    RampRun run (ramp);
    PlacePiece (block, p - n, n, span.channel, true, run);
}

void AudioBlock::FreeChain (AudioBlock* block)
{
    if (block == nullptr)
        return;

    // Unlinks and releases the record before block, one at a time, until block links only to
    // itself, then releases block. Any record of the chain frees the whole circle.
    while (block->previous != block)
    {
        auto* last = block->previous;
        last->previous->next = block;
        block->previous = last->previous;
        Release (last);
    }

    Release (block);
}

void AudioBlock::FreeData (AudioBlock* block)
{
    if (block == nullptr)
        return;

    for (auto*& buffer : block->samples)
    {
        if (buffer != nullptr)
            if (auto* pool = Pool())
                pool->Free (buffer);

        // The pointer is nulled even when no pool exists, so from here on the block reads as a
        // placeholder.
        buffer = nullptr;
    }
}
} // namespace Work
