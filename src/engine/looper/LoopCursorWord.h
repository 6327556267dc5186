#pragma once

#include <atomic>
#include <cstdint>

namespace Work
{
/**
    The loop-channel cursors: which loop channel the next recording of an input goes to.

    One packed 32-bit word. Byte 0 and byte 1 are the loop channels of cursor 0 and
    cursor 1; byte 2 is the end (exclusive) of cursor 0's range and the start of cursor
    1's range; byte 3 is the end of cursor 1's range. A byte of 128 or more means "none"
    and reads as -1 (it is written as 255).

    The audio thread reads and changes the word while it runs looper commands; the
    message thread changes it only while the audio callback is held out (the loop reset)
    and reads it to draw the cursors. The word is therefore always written whole, and
    the audio thread's read-modify-write needs no compare-and-swap.
*/
class LoopCursorWord
{
public:
    static constexpr uint32_t noChannel = 255;

    /** Cursor 0 on channel 0, ranging over all stripCount channels. */
    LoopCursorWord (int stripCount, int cursorCount);

    uint32_t Get() const noexcept { return word.load (std::memory_order_relaxed); }
    void Set (uint32_t newWord) noexcept { word.store (newWord, std::memory_order_relaxed); }

    int GetStripCount() const noexcept { return strips; }
    int GetCursorCount() const noexcept { return cursors; }

    /** The value of byte b: a channel 0 to 127, or -1 for none. */
    int GetByte (int b) const noexcept;

    /** The loop channel of cursor k, or -1 when it has none. */
    int GetCursorChannel (int k) const noexcept { return GetByte (k); }

    /** Byte k = c, or none when c is negative. */
    void SetCursorChannel (int k, int c) noexcept;

    /** True when the end of cursor 0's range (-1 for none) is at most c. */
    bool IsCursorChannelAtMost (int c) const noexcept;

    /** One step of cursor k within its range. Stepping below the first channel lands on
        the last; stepping past the last lands on the first only with wrap, otherwise
        the cursor stays on the last. A cursor without a channel steps forward onto the
        first. mainLoopRecorded tells whether the Part has a finished main loop: the
        range ends only move with two cursors, which this program never builds, so
        every step follows the same rule. */
    void StepCursor (int k, bool forward, bool mainLoopRecorded, bool wrap) noexcept;

    /** Byte k = c (none when negative), then, when step is set, one forward step. */
    void PlaceCursor (int k, int c, bool step, bool wrap) noexcept;

    /** After the loop reset: cursor 0 goes back to channel 0 when it has a channel. */
    void NormalizeCursors() noexcept;

    /** The initial word for a cursor count of one and stripCount strips. */
    static uint32_t InitialWord (int stripCount) noexcept;

private:
    void SetByte (int b, int value) noexcept;

    std::atomic<uint32_t> word;
    const int strips, cursors;
};
} // namespace Work
