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

ManualAudioDevice::ManualAudioDevice (ManualAudioDeviceType& ownerType, const ManualDeviceSpec& specToUse) :
    juce::AudioIODevice (specToUse.name, ownerType.getTypeName()), owner (ownerType), spec (specToUse)
{
}

ManualAudioDevice::~ManualAudioDevice()
{
    close();

    if (owner.live == this)
        owner.live = nullptr;
}

juce::StringArray ManualAudioDevice::getOutputChannelNames() { return ChannelNames ("Out ", spec.numOutputs); }

juce::StringArray ManualAudioDevice::getInputChannelNames() { return ChannelNames ("In ", spec.numInputs); }

juce::String ManualAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                      double, int)
{
    close();

    if (spec.failOnOpen)
    {
        lastError = spec.openError;
        return lastError;
    }

    activeInputs = inputChannels;
    activeInputs.setRange (spec.numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - spec.numInputs), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (spec.numOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - spec.numOutputs),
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
    spec.inputLatency = inputLatency;
    spec.outputLatency = outputLatency;
}

bool ManualAudioDevice::Pump (int numSamples, const std::vector<std::vector<float>>& inputs)
{
    if (callback == nullptr)
        return false;

    const int numIns = GetNumActiveInputs();
    const int numOuts = GetNumActiveOutputs();
    const size_t size = (size_t) juce::jmax (1, numSamples);

    inputBuffers.assign ((size_t) numIns, std::vector<float> (size, 0.0f));
    outputs.assign ((size_t) numOuts, std::vector<float> (size, 0.5f));

    std::vector<const float*> ins;
    std::vector<float*> outs;

    for (int c = 0; c < numIns; ++c)
    {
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
ManualAudioDeviceType::ManualAudioDeviceType (std::vector<ManualDeviceSpec> devices) :
    juce::AudioIODeviceType (typeName), specs (std::move (devices))
{
}

juce::StringArray ManualAudioDeviceType::getDeviceNames (bool) const
{
    juce::StringArray names;

    for (const auto& s : specs)
        names.add (s.name);

    return names;
}

int ManualAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device != nullptr ? getDeviceNames (false).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* ManualAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    const auto& name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    for (const auto& s : specs)
    {
        if (s.name == name)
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
    specs.erase (std::remove_if (specs.begin(), specs.end(), [&] (const auto& s) { return s.name == name; }),
                 specs.end());
    callDeviceChangeListeners();
}

void ManualAudioDeviceType::SetSpec (const ManualDeviceSpec& spec)
{
    for (auto& s : specs)
        if (s.name == spec.name)
            s = spec;
}
} // namespace Work::Testing
