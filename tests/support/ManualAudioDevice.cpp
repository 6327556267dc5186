/*
 * A device type holds profiles and makes devices from them; each device keeps the channels chosen
 * at open, the callback given at start and the buffers of the last Pump. The order is open, start,
 * then Pump, which runs the callback only while one is set. close goes through stop, so a started
 * callback always hears audioDeviceStopped. The type remembers the last device it made.
 */
#include "support/ManualAudioDevice.h"

#include <thread>

namespace Work::Testing
{
namespace
{
juce::StringArray ChannelNames (const char* prefix, int count)
{
    juce::StringArray names;

    for (int i = 0; i < count; ++i)
        names.add (juce::String (prefix) + juce::String (i + 1));

    return names;
}
} // namespace

ManualAudioDevice::ManualAudioDevice (ManualAudioDeviceType& ownerType, const ManualDeviceProfile& profileToUse) :
    juce::AudioIODevice (profileToUse.name, ownerType.getTypeName()), owner (ownerType), profile (profileToUse)
{
}

ManualAudioDevice::~ManualAudioDevice()
{
    close();

    // Clears the type's pointer only if it still names this device, so a newer device made since
    // keeps its place.
    if (owner.live == this)
        owner.live = nullptr;
}

juce::StringArray ManualAudioDevice::getOutputChannelNames() { return ChannelNames ("Out ", profile.numOutputs); }

juce::StringArray ManualAudioDevice::getInputChannelNames() { return ChannelNames ("In ", profile.numInputs); }

juce::String ManualAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                      double, int)
{
    // Reopening first stops and closes, so a started callback is told it stopped.
    close();

    if (profile.failOnOpen)
    {
        lastError = profile.openError;
        return lastError;
    }

    activeInputs = inputChannels;
    // Channels beyond the profile are cleared: with 2 inputs and a requested mask 0b1111, the
    // highest bit 3 gives a range from 2 of length 2, leaving 0b11.
    activeInputs.setRange (profile.numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - profile.numInputs), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (profile.numOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - profile.numOutputs),
                            false);
    opened = true;
    lastError = {};
    return {};
}

void ManualAudioDevice::close()
{
    stop();
    opened = false;
}

void ManualAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (!opened || newCallback == nullptr)
        return;

    // The callback prepares before it is stored, so isPlaying stays false until
    // audioDeviceAboutToStart has returned.
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

void ManualAudioDevice::stop()
{
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

void ManualAudioDevice::SimulateShutdown()
{
    // close runs on a new thread that is joined, so audioDeviceStopped comes from another thread
    // yet has finished when this returns.
    std::thread ([this] { close(); }).join();
}

void ManualAudioDevice::SimulateError (const juce::String& message)
{
    std::thread (
        [this, message]
        {
            if (callback != nullptr)
                callback->audioDeviceError (message);
        })
        .join();
}

void ManualAudioDevice::SetLatencies (int inputLatency, int outputLatency)
{
    profile.inputLatency = inputLatency;
    profile.outputLatency = outputLatency;
}

bool ManualAudioDevice::Pump (int numSamples, const std::vector<std::vector<float>>& inputs)
{
    if (callback == nullptr)
        return false;

    const int numIns = GetNumActiveInputs();
    const int numOuts = GetNumActiveOutputs();
    // Buffers hold at least one sample, so data() points to storage even for a zero-length block,
    // while the callback is still told numSamples.
    const size_t size = (size_t) juce::jmax (1, numSamples);

    inputBuffers.assign ((size_t) numIns, std::vector<float> (size, 0.0f));
    outputs.assign ((size_t) numOuts, std::vector<float> (size, 0.5f));

    std::vector<const float*> ins;
    std::vector<float*> outs;

    for (int c = 0; c < numIns; ++c)
    {
        // Input c copies at most numSamples values from inputs[c]; a shorter vector leaves the
        // rest silent, and channels past inputs.size() stay all zero.
        if (c < (int) inputs.size())
            std::copy_n (inputs[(size_t) c].begin(), juce::jmin ((size_t) numSamples, inputs[(size_t) c].size()),
                         inputBuffers[(size_t) c].begin());

        ins.push_back (inputBuffers[(size_t) c].data());
    }

    for (auto& o : outputs)
        outs.push_back (o.data());

    callback->audioDeviceIOCallbackWithContext (ins.data(), numIns, outs.data(), numOuts, numSamples, {});
    return true;
}

//==============================================================================
ManualAudioDeviceType::ManualAudioDeviceType (std::vector<ManualDeviceProfile> devices, const juce::String& name) :
    juce::AudioIODeviceType (name), profiles (std::move (devices))
{
}

juce::StringArray ManualAudioDeviceType::getDeviceNames (bool) const
{
    juce::StringArray names;

    for (const auto& s : profiles)
        if (s.listed)
            names.add (s.name);

    return names;
}

int ManualAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // The index is the device name's place among the listed names, so a device whose profile was
    // unlisted or removed gives -1.
    return device != nullptr ? getDeviceNames (false).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* ManualAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    // The output name wins; the input name counts only when the output name is empty.
    const auto& name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    for (const auto& s : profiles)
    {
        if (s.name == name && s.listed)
        {
            ++devicesMade;
            live = new ManualAudioDevice (*this, s);
            return live;
        }
    }

    return nullptr;
}

void ManualAudioDeviceType::RemoveDevice (const juce::String& name)
{
    profiles.erase (std::remove_if (profiles.begin(), profiles.end(), [&] (const auto& s) { return s.name == name; }),
                 profiles.end());
    callDeviceChangeListeners();
}

void ManualAudioDeviceType::SetProfile (const ManualDeviceProfile& profile)
{
    for (auto& s : profiles)
    {
        if (s.name == profile.name)
        {
            // The first profile with the same name is replaced in place and keeps its place in the
            // list.
            s = profile;
            return;
        }
    }

    profiles.push_back (profile);
}
} // namespace Work::Testing
