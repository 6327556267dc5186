#pragma once

#include "core/AsyncCommandsManager.h"
#include "core/CallbackDisabler.h"
#include "midi/MidiKey.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Work
{
/** One captured MIDI message: its time stamp in seconds and its bytes 0 to 3 (0
    beyond the message's length). Copied by value through the capture ring. */
struct MidiCommand
{
    double timeStamp;
    uint8_t data[4];
};

/**
    The real-time half of the MIDI log: what the MIDI input thread does with each
    message, and the ring that hands the messages to the message thread.

    Capture runs only while the disabler (the Manager base) has no hold; the log
    holds it while its window is hidden or its capture is paused. A message is kept
    when it is a control change, a program change or a sounding note-on on a channel
    that is heard, and its key matches no entry of the filter list (status type and
    number compared; channel and value ignored). Kept messages go into a ring of 255
    records; when the ring is full they are lost.

    Threads: Capture is the MIDI input thread's only entry point; it takes no lock and
    allocates nothing. The message thread is the ring's only consumer and replaces
    the filter list only through SetFilterList, which holds the capture out and waits
    until a capture in progress has left.
*/
class MidiLogCapture : public CallbackDisabler::Manager
{
public:
    static constexpr unsigned long ringCapacity = 256;

    /** Capture starts held out (one hold). */
    MidiLogCapture() { Disable(); }

    /** MIDI input thread: keeps the message or drops it; true when it was queued. */
    bool Capture (const uint8_t* bytes, int size, double timeStamp) noexcept
    {
        CallbackDisabler::ScopedCallback scope (*this);

        if (!scope.allowed || bytes == nullptr || size > 3)
            return false;

        const auto key = MidiCommands::GetKeyOfMessage (bytes, size);

        if (key == 0 || IsFiltered (key))
            return false;

        MidiCommand record {};
        record.timeStamp = timeStamp;

        for (int i = 0; i < size; ++i)
            record.data[i] = bytes[i];

        return ring.RegisterCommandDontWorryAboutLostOnes (record);
    }

    /** Message thread: the oldest captured message, or null. The record stays valid
        until the next call that takes from the ring. */
    MidiCommand* TakeOldest() { return ring.GetNextCommand(); }

    /** Message thread: throws away every captured message. */
    void DiscardAll()
    {
        while (ring.GetNextCommand() != nullptr)
        {
        }
    }

    /** Message thread: replaces the filter list safely while MIDI may arrive. */
    void SetFilterList (const juce::Array<int>& keys)
    {
        CallbackDisabler::ScopedDisable hold (*this);
        filterList = keys;
    }

    const juce::Array<int>& GetFilterList() const noexcept { return filterList; }

private:
    bool IsFiltered (MidiCommands::MidiKey key) const noexcept
    {
        for (auto entry : filterList)
            if (MidiCommands::KeysMatch ((MidiCommands::MidiKey) entry, key))
                return true;

        return false;
    }

    AsyncCommandsManager<MidiCommand> ring { ringCapacity };
    juce::Array<int> filterList;
};
} // namespace Work
