#pragma once

#include <cstdint>

namespace Work
{
/**
    The recordings in progress in a part: one entry per recording loop, with
    the buffer indices of its input and its loop channel. Entries are kept
    packed in no particular order. Audio thread (and the part's Clear).
*/
class RecordingTable
{
public:
    struct Entry
    {
        uint32_t input = 0;
        uint32_t channel = 0;
        uint32_t channels = 0;
    };

    static constexpr int32_t capacity = 32;

    /** Adds an entry; refused (false) when the table is full. */
    bool Add (uint32_t input, uint32_t channel, uint32_t channels) noexcept;

    /** Removes the first entry equal in all three fields; the last entry takes its place. */
    void Remove (uint32_t input, uint32_t channel, uint32_t channels) noexcept;

    bool IsRecording() const noexcept { return count > 0; }
    int32_t GetCount() const noexcept { return count; }

    /** The entry at index 0 .. count - 1. */
    const Entry& GetEntry (int32_t index) const noexcept { return entries[index]; }

    bool HasInput (uint32_t input) const noexcept;

    /** One bit per entry's input (modulo 32). */
    uint32_t GetInputMask() const noexcept;

    /** One bit per entry's channel (modulo 32). */
    uint32_t GetChannelMask() const noexcept;

    void Clear() noexcept;

private:
    Entry entries[capacity];
    int32_t count = 0;
};
} // namespace Work
