/*
 * Keeps the recordings in progress in a fixed array whose first count entries are used. Add
 * appends, Remove fills the hole with the last entry, and the queries scan only the used part.
 */
#include "engine/loops/RecordingTable.h"

namespace Work
{
bool RecordingTable::Add (uint32_t input, uint32_t channel, uint32_t channels) noexcept
{
    // A full table refuses the entry; the caller's loop still records but has no entry.
    if (count >= capacity)
        return false;

    entries[count++] = { input, channel, channels };
    return true;
}

void RecordingTable::Remove (uint32_t input, uint32_t channel, uint32_t channels) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const auto& e = entries[i];

        if (e.input == input && e.channel == channel && e.channels == channels)
        {
            // Moving the last entry into the hole keeps entries packed, and the freed slot is
            // reset.
            entries[i] = entries[count - 1];
            entries[--count] = {};
            return;
        }
    }
}

bool RecordingTable::HasInput (uint32_t input) const noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].input == input)
            return true;

    return false;
}

uint32_t RecordingTable::GetInputMask() const noexcept
{
    uint32_t mask = 0;

    for (int32_t i = 0; i < count; ++i)
        mask |= 1u << (entries[i].input % 32);

    return mask;
}

uint32_t RecordingTable::GetChannelMask() const noexcept
{
    uint32_t mask = 0;

    for (int32_t i = 0; i < count; ++i)
        mask |= 1u << (entries[i].channel % 32);

    return mask;
}

void RecordingTable::Clear() noexcept
{
    for (auto& e : entries)
        e = {};

    count = 0;
}
} // namespace Work
