/*
 * Reduces raw MIDI bytes to channel-free keys and turns keys and messages into display text.
 * GetKeyOfMessage reads the mask of the single global MidiChannelFilter and passes it with the
 * bytes to GetKeyForMask. Create and Destroy manage that filter through MemorySystem. DescribeKey
 * and DescribeMessage build their words from the Texts accessors.
 */
#include "midi/MidiKey.h"

#include "core/MemorySystem.h"
#include "midi/MidiTexts.h"

namespace Work::MidiCommands
{
namespace
{
// Shared by Create, Destroy and GetInstance; null before Create, after Destroy, or when allocation
// failed.
MidiChannelFilter* filterInstance = nullptr;

uint8_t ByteAt (const uint8_t* bytes, int size, int index) noexcept
{
    // Bytes at or past size read as 0, so a one-byte message yields zero data bytes.
    return bytes != nullptr && index < size ? bytes[index] : 0;
}
} // namespace

MidiKey GetKeyForMask (uint32_t channelMask, const uint8_t* bytes, int size) noexcept
{
    const MidiKey status = ByteAt (bytes, size, 0);
    const MidiKey d1 = ByteAt (bytes, size, 1);
    const MidiKey d2 = ByteAt (bytes, size, 2);

    // Bit n of the mask hears channel n: status 0xB3 tests bit 3, and a cleared bit makes the
    // message unbindable.
    if ((channelMask & (1u << (status & 15))) == 0)
        return 0;

    switch (status & 0xF0)
    {
        case controlChangeType:
            // Controller 7 at value 64 on any channel gives 0xB00740, because the status is
            // shifted without its channel nibble.
            return (controlChangeType << 16) | (d1 << 8) | d2;
        case programChangeType:
            return (programChangeType << 16) | (d1 << 8);
        case noteOnType:
            // A note-on with velocity 0 counts as a note-off and gets no key; the velocity is
            // never kept.
            return d2 != 0 ? (noteOnType << 16) | (d1 << 8) : 0;
        default:
            return 0;
    }
}

bool MidiChannelFilter::Create()
{
    // Repeated calls keep the first instance.
    if (filterInstance == nullptr)
        filterInstance = MemorySystem::New<MidiChannelFilter>();

    return filterInstance != nullptr;
}

void MidiChannelFilter::Destroy()
{
    MemorySystem::Delete (filterInstance);
    filterInstance = nullptr;
}

MidiChannelFilter* MidiChannelFilter::GetInstance() noexcept { return filterInstance; }

MidiKey GetKeyOfMessage (const uint8_t* bytes, int size) noexcept
{
    const auto* filter = MidiChannelFilter::GetInstance();
    return GetKeyForMask (filter != nullptr ? filter->GetMask() : MidiChannelFilter::allChannels, bytes, size);
}

juce::String DescribeKey (MidiKey key, bool withValue)
{
    // Bits 8-15 hold the number: for 0xB00740 it is 7, and the value byte 64 is shown only when
    // withValue is set.
    const int number = (int) ((key >> 8) & 0xFF);

    switch ((key >> 16) & 0xF0) // a stored key may carry a channel nibble
    {
        case controlChangeType:
        {
            auto text = Texts::ControlChangeLabel() + juce::String (number);

            if (withValue)
                text << Texts::ValueSeparator() << juce::String ((int) (key & 0xFF));

            return text;
        }
        case programChangeType:
            return Texts::ProgramChangeLabel() + juce::String (number);
        case noteOnType:
            return Texts::NoteLabel() + juce::String (number);
        default:
            return Texts::OtherKeyLabel();
    }
}

void DescribeMessage (juce::String& text, const uint8_t* bytes, int size, bool withValue)
{
    const int status = ByteAt (bytes, size, 0);
    const int d1 = ByteAt (bytes, size, 1);
    const int d2 = ByteAt (bytes, size, 2);
    const int type = status & 0xF0;

    juce::String typeLabel;

    if (type == (int) controlChangeType)
        typeLabel = Texts::MessageControlChangeLabel();
    else if (type == (int) programChangeType)
        typeLabel = Texts::MessageProgramChangeLabel();
    else if (type == (int) noteOnType && d2 != 0)
        typeLabel = Texts::MessageNoteLabel();
    else
        return;

    text << Texts::MessageChannelLabel() << juce::String (status & 15) << Texts::MessageChannelSeparator() << typeLabel
         << juce::String (d1);

    if (type == (int) controlChangeType && withValue)
        text << Texts::ValueSeparator() << juce::String (d2);
}
} // namespace Work::MidiCommands
