#pragma once

#include "midi/MidiInputHub.h"

#include <mutex>
#include <ostream>
#include <vector>

namespace Work::Testing
{
/**
    MIDI inputs without hardware: a fixed list of input identifiers, a record of every
    Add and Remove, and Deliver, which calls the callbacks registered for an input the
    way the framework does: under one lock that Add and Remove also take, so Remove
    returns only after a delivery in progress has finished. Deliver may be called from
    any thread; the rest from the test's main thread.
*/
class FakeMidiInputHub : public MidiInputHub
{
public:
    struct Call
    {
        bool added;
        juce::String identifier;
        juce::MidiInputCallback* callback;

        bool operator== (const Call& other) const
        {
            return added == other.added && identifier == other.identifier && callback == other.callback;
        }

        friend void PrintTo (const Call& c, std::ostream* os)
        {
            *os << (c.added ? "add " : "remove ") << c.identifier << " " << c.callback;
        }
    };

    explicit FakeMidiInputHub (juce::StringArray identifiers = { "in-1", "in-2" });

    juce::Array<juce::MidiDeviceInfo> Inputs() override;
    void Add (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    void Remove (const juce::String& identifier, juce::MidiInputCallback* callback) override;

    /** Calls every callback registered for identifier; returns how many were called. */
    int Deliver (const juce::String& identifier, const juce::MidiMessage& message);

    void SetInputs (juce::StringArray identifiers);
    std::vector<Call> TakeCalls();
    bool IsRegistered (const juce::String& identifier, juce::MidiInputCallback* callback) const;
    int NumRegistrations() const;

private:
    mutable std::mutex lock;
    juce::StringArray inputs;
    std::vector<Call> calls;
    std::vector<std::pair<juce::String, juce::MidiInputCallback*>> registrations;
};
} // namespace Work::Testing
