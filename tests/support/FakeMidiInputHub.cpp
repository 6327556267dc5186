/*
 * Keeps the listed input identifiers, a log of Add and Remove calls and the live registrations
 * under one mutex. Deliver calls the matching callbacks while holding it, so a Remove on another
 * thread waits until a delivery in progress is over. TakeCalls hands the log over and empties it.
 */
#include "support/FakeMidiInputHub.h"

#include <algorithm>

namespace Work::Testing
{
FakeMidiInputHub::FakeMidiInputHub (juce::StringArray identifiers) : inputs (std::move (identifiers)) {}

juce::Array<juce::MidiDeviceInfo> FakeMidiInputHub::Inputs()
{
    std::lock_guard<std::mutex> guard (lock);
    juce::Array<juce::MidiDeviceInfo> devices;

    for (const auto& identifier : inputs)
        devices.add ({ "Fake " + identifier, identifier });

    return devices;
}

void FakeMidiInputHub::Add (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    std::lock_guard<std::mutex> guard (lock);
    calls.push_back ({ true, identifier, callback });
    // Duplicates are kept: adding the same pair twice makes two registrations, and Deliver then
    // calls that callback twice.
    registrations.emplace_back (identifier, callback);
}

void FakeMidiInputHub::Remove (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    std::lock_guard<std::mutex> guard (lock);
    calls.push_back ({ false, identifier, callback });

    // Only the first matching pair goes, so one Remove undoes one Add; a Remove with no match is
    // still logged.
    const auto found = std::find (registrations.begin(), registrations.end(), std::make_pair (identifier, callback));

    if (found != registrations.end())
        registrations.erase (found);
}

int FakeMidiInputHub::Deliver (const juce::String& identifier, const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> guard (lock);
    int delivered = 0;

    for (const auto& [id, callback] : registrations)
    {
        if (id == identifier)
        {
            // The callbacks are given a null source device.
            callback->handleIncomingMidiMessage (nullptr, message);
            ++delivered;
        }
    }

    return delivered;
}

void FakeMidiInputHub::SetInputs (juce::StringArray identifiers)
{
    std::lock_guard<std::mutex> guard (lock);
    inputs = std::move (identifiers);
}

std::vector<FakeMidiInputHub::Call> FakeMidiInputHub::TakeCalls()
{
    std::lock_guard<std::mutex> guard (lock);
    return std::exchange (calls, {});
}

bool FakeMidiInputHub::IsRegistered (const juce::String& identifier, juce::MidiInputCallback* callback) const
{
    std::lock_guard<std::mutex> guard (lock);
    return std::find (registrations.begin(), registrations.end(), std::make_pair (identifier, callback)) !=
           registrations.end();
}

int FakeMidiInputHub::NumRegistrations() const
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) registrations.size();
}
} // namespace Work::Testing
