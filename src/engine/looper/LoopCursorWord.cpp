/*
 * Reads and writes the bytes of the packed cursor word and moves cursors within their ranges;
 * every change reads the whole word once through Get and stores it whole through Set, and byte
 * indices or cursors out of range are ignored while channels out of range are stored as none.
 */
#include "engine/looper/LoopCursorWord.h"

namespace Work
{
LoopCursorWord::LoopCursorWord (int stripCount, int cursorCount) :
    word (InitialWord (stripCount)), strips (stripCount), cursors (cursorCount)
{
}

uint32_t LoopCursorWord::InitialWord (int stripCount) noexcept
{
    const uint32_t end = stripCount >= 0 && stripCount < 128 ? (uint32_t) stripCount : noChannel;
    // Example: 8 strips give 0x00080000, so cursor 0 is on channel 0 with its range ending at 8;
    // 128 or more strips store none as the end.
    return end << 16;
}

int LoopCursorWord::GetByte (int b) const noexcept
{
    if (b < 0 || b > 3)
        return -1;

    const uint32_t value = (Get() >> (8 * b)) & 0xFFu;
    return value >= 128 ? -1 : (int) value;
}

void LoopCursorWord::SetByte (int b, int value) noexcept
{
    if (b < 0 || b > 3)
        return;

    const uint32_t byte = value < 0 || value >= 128 ? noChannel : (uint32_t) value;
    const uint32_t shift = 8u * (uint32_t) b;
    // Clears the byte, then ORs in the new value, so the other three bytes keep their values in
    // the single store.
    Set ((Get() & ~(0xFFu << shift)) | (byte << shift));
}

void LoopCursorWord::SetCursorChannel (int k, int c) noexcept
{
    if (k == 0 || k == 1)
        SetByte (k, c);
}

bool LoopCursorWord::IsCursorChannelAtMost (int c) const noexcept { return GetByte (2) <= c; }

void LoopCursorWord::StepCursor (int k, bool forward, [[maybe_unused]] bool mainLoopRecorded, bool wrap) noexcept
{
    if (k != 0 && k != 1)
        return;

    // Example: with a range of 0 to 8, a cursor on 7 stepped forward goes to 0 with wrap and
    // otherwise stays on 7; one on 0 stepped back goes to 7.
    const int lo = k == 0 ? 0 : GetByte (2);
    const int hi = GetByte (k + 2);
    int n = GetByte (k) + (forward ? 1 : -1);

    if (n < lo)
        n = hi - 1;

    if (n >= hi)
        n = wrap ? lo : hi - 1;

    SetByte (k, n);
}

void LoopCursorWord::PlaceCursor (int k, int c, bool step, bool wrap) noexcept
{
    SetCursorChannel (k, c);

    if (step)
        StepCursor (k, true, true, wrap);
}

void LoopCursorWord::NormalizeCursors() noexcept
{
    // A cursor without a channel stays without one.
    if (GetByte (0) >= 0)
        SetByte (0, 0);
}
} // namespace Work
