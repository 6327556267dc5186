#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace Work
{
/**
    The program's view of the MIDI inputs: list them, and add or remove a callback for
    one input by its device identifier. The real one goes through the framework's
    audio device manager; tests use a fake that delivers messages themselves.

    Remove must not return while the callback is running for that input, so that a
    detached callback is never called again (the framework holds its MIDI callback
    lock for both).
*/
class MidiInputHub
{
public:
    virtual ~MidiInputHub() = default;

    virtual juce::Array<juce::MidiDeviceInfo> Inputs() = 0;
    virtual void Add (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual void Remove (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
};

/** The hub over a juce::AudioDeviceManager. The manager calls back only for inputs
    that are enabled in it. */
class JuceMidiInputHub : public MidiInputHub
{
public:
    explicit JuceMidiInputHub (juce::AudioDeviceManager& manager) : deviceManager (manager) {}

    juce::Array<juce::MidiDeviceInfo> Inputs() override { return juce::MidiInput::getAvailableDevices(); }

    void Add (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        deviceManager.addMidiInputDeviceCallback (identifier, callback);
    }

    void Remove (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        deviceManager.removeMidiInputDeviceCallback (identifier, callback);
    }

private:
    juce::AudioDeviceManager& deviceManager;
};
} // namespace Work
