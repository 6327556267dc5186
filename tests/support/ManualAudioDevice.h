#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace Work::Testing
{
/** How long a test's calls wait for a server check that returns at once (no
    server): as long as a loaded machine may take to run it, so that the call is
    made at once as it is on an idle one. */
constexpr int refusalWaitMs = 5000;

/** What a manual test device offers. */
struct ManualDeviceProfile
{
    juce::String name = "Manual device";
    int numInputs = 2;
    int numOutputs = 2;
    double sampleRate = 48000.0;
    int bufferSize = 256;
    int inputLatency = 0;
    int outputLatency = 0;
    bool failOnOpen = false; ///< open returns openError
    bool listed = true;      ///< false: the type's scan no longer finds it (a JACK server that went)
    juce::String openError = "The manual test device refuses to open";
};

/**
    An audio device with no thread and no hardware: a test calls Pump to run one
    block of the framework's callback on the test's own thread, with inputs it
    chooses, and reads back what the callback wrote to the outputs.
*/
class ManualAudioDeviceType;

class ManualAudioDevice : public juce::AudioIODevice
{
public:
    ManualAudioDevice (ManualAudioDeviceType& owner, const ManualDeviceProfile& profile);
    ~ManualAudioDevice() override;

    /**
        Runs the callback for one block of numSamples on the active channels.
        Input channel c reads inputs[c] when given (at least numSamples values),
        else silence; outputs are pre-filled with 0.5 so that a callback that
        fails to write them shows. Returns false when the device is not started.
    */
    bool Pump (int numSamples, const std::vector<std::vector<float>>& inputs = {});

    /** Output channel c of the last pumped block (active channels only). */
    const std::vector<float>& GetOutput (int channel) const { return outputs[(size_t) channel]; }
    int GetNumActiveInputs() const { return activeInputs.countNumberOfSetBits(); }
    int GetNumActiveOutputs() const { return activeOutputs.countNumberOfSetBits(); }

    /** As a JACK device does when its server shuts down: closes itself and tells
        the callback that it stopped, from a thread other than the caller's. */
    void SimulateShutdown();

    /** Reports an error to the callback from another thread; the device runs on. */
    void SimulateError (const juce::String& message);

    void SetLatencies (int inputLatency, int outputLatency);
    void SetSampleRate (double rate) { profile.sampleRate = rate; }
    void SetBufferSize (int size) { profile.bufferSize = size; }

    //==============================================================================
    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return { profile.sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { profile.bufferSize }; }
    int getDefaultBufferSize() override { return profile.bufferSize; }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return profile.bufferSize; }
    double getCurrentSampleRate() override { return profile.sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return profile.outputLatency; }
    int getInputLatencyInSamples() override { return profile.inputLatency; }

private:
    ManualAudioDeviceType& owner;
    ManualDeviceProfile profile;
    juce::BigInteger activeInputs, activeOutputs;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::String lastError;
    std::vector<std::vector<float>> inputBuffers, outputs;
};

/**
    A device type listing manual devices. Register it with the device manager
    (addAudioDeviceType) before the manager is initialised: the framework then
    adds no other type. The type keeps track of the device the manager opened.
*/
class ManualAudioDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Manual";

    /** name: the type's name; another type's name makes it stand for that type. */
    explicit ManualAudioDeviceType (std::vector<ManualDeviceProfile> devices, const juce::String& name = typeName);

    /** The live device made by createDevice, or null. */
    ManualAudioDevice* GetDevice() const { return live; }

    /** How many devices createDevice has made. */
    int GetDevicesMade() const { return devicesMade; }

    /** Removes a device from the list and tells the listeners, as when hardware goes. */
    void RemoveDevice (const juce::String& name);

    /** Replaces the description of the listed device with the same name, or lists it
        when none has that name; devices made from now on follow it (failOnOpen stands
        for a device that is listed but cannot be opened). */
    void SetProfile (const ManualDeviceProfile& profile);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    friend class ManualAudioDevice;

    std::vector<ManualDeviceProfile> profiles;
    ManualAudioDevice* live = nullptr;
    int devicesMade = 0;
};
} // namespace Work::Testing
