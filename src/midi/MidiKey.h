#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Work::MidiCommands
{
/**
    A MIDI key is a message reduced to one channel-free integer:

        bits 16-23  status type with the channel nibble cleared (0x90, 0xB0, 0xC0)
        bits  8-15  note, controller or program number
        bits  0-7   control-change value; 0 for the other types

    Key 0 means "not bindable". Dispatch, learn, the stored associations, the ignore
    list and the MIDI log all work on keys.
*/
using MidiKey = uint32_t;

constexpr MidiKey noteOnType = 0x90;
constexpr MidiKey controlChangeType = 0xB0;
constexpr MidiKey programChangeType = 0xC0;

/** True when both keys have the same status type and first data byte (the channel
    nibble of a stored key and the value byte never take part). */
constexpr bool KeysMatch (MidiKey storedKey, MidiKey key) noexcept
{
    return (storedKey & 0xF0FF00u) == (key & 0xF0FF00u);
}

constexpr bool IsControlChangeKey (MidiKey key) noexcept { return (key >> 16) == controlChangeType; }

constexpr MidiKey WithoutValue (MidiKey key) noexcept { return key & ~0xFFu; }

/** Whether a number read from a stored or imported key list can be bound: non-zero,
    nothing above bit 23, a note-on, control-change or program-change type (any
    channel nibble) and data bytes of at most 127. */
constexpr bool IsValidKey (int64_t value) noexcept
{
    if (value <= 0 || value > 0xFFFFFF)
        return false;

    const auto type = (value >> 16) & 0xF0;
    return (type == noteOnType || type == controlChangeType || type == programChangeType) &&
           ((value >> 8) & 0xFF) <= 127 && (value & 0xFF) <= 127;
}

/** The key of a message given by its raw bytes, for a channel mask (bit n set = the
    low status nibble n is heard). Bytes beyond size read as 0. Real-time safe. */
MidiKey GetKeyForMask (uint32_t channelMask, const uint8_t* bytes, int size) noexcept;

/**
    The global channel filter: which MIDI channels are heard. Created once with all
    sixteen channels at start-up and never changed afterwards.
*/
class MidiChannelFilter
{
public:
    static constexpr uint32_t allChannels = 0xFFFF;

    explicit MidiChannelFilter (uint32_t mask = allChannels) noexcept : channelMask (mask) {}

    /** Allocates the instance from the global allocator; false (instance null) on failure. */
    static bool Create();
    static void Destroy();
    static MidiChannelFilter* GetInstance() noexcept;

    MidiKey GetKey (const uint8_t* bytes, int size) const noexcept { return GetKeyForMask (channelMask, bytes, size); }

    /** The MIDI log's filter: exactly the messages that have a key other than 0. */
    bool Accepts (const uint8_t* bytes, int size) const noexcept { return GetKey (bytes, size) != 0; }

    uint32_t GetMask() const noexcept { return channelMask; }

private:
    const uint32_t channelMask;
};

/** GetKey through the instance; all channels are heard when there is no instance. */
MidiKey GetKeyOfMessage (const uint8_t* bytes, int size) noexcept;

/** The display text of a key; the value of a control change only when withValue. */
juce::String DescribeKey (MidiKey key, bool withValue);

/** Appends the display text of a message (control change, program change or a
    sounding note-on; nothing for others) to text. */
void DescribeMessage (juce::String& text, const uint8_t* bytes, int size, bool withValue);
} // namespace Work::MidiCommands
