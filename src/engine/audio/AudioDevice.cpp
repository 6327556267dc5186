#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioCallbackThread.h"
#include "core/ByteTools.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto deviceStateKey = ScrambleText<10> ("audioSetup");

/** The state to keep: the framework's own for a device chosen explicitly; else,
    written in the framework's format, the device that runs, so that the next start
    opens it again instead of whatever is the default then. */
std::unique_ptr<juce::XmlElement> CreateDeviceState (const juce::AudioDeviceManager& manager)
{
    if (auto state = manager.createStateXml())
        return state;

    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr)
        return {};

    const auto setup = manager.getAudioDeviceSetup();
    auto state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    state->setAttribute ("deviceType", device->getTypeName());
    state->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
    state->setAttribute ("audioInputDeviceName", setup.inputDeviceName);
    state->setAttribute ("audioDeviceRate", device->getCurrentSampleRate());

    if (device->getDefaultBufferSize() != device->getCurrentBufferSizeSamples())
        state->setAttribute ("audioDeviceBufferSize", device->getCurrentBufferSizeSamples());

    return state;
}
} // namespace

juce::String AudioDevice::GetDeviceStateKey() { return deviceStateKey.ToString(); }

AudioDevice::AudioDevice (juce::PropertySet* userSettingsToUse, juce::ApplicationProperties* settingsToUse) :
    userSettings (userSettingsToUse), settings (settingsToUse)
{
    AttachToDeviceManager();
}

AudioDevice::~AudioDevice()
{
    DetachFromDeviceManager();
    DisableMidiInputs();
    midiGuiManager.reset();
    deviceManager.closeAudioDevice();
    ioPatch.Clear();
}

void AudioDevice::SetMidiGuiManager (MidiCommands::MidiGuiManager* manager, MidiGuiManagerDeleter deleter)
{
    midiGuiManager = { manager, deleter };
}

void AudioDevice::AddPreAudioCallbackClient (PreAudioCallbackClient* client) { preAudioClients.add (client); }

void AudioDevice::RemovePreAudioCallbackClient (PreAudioCallbackClient* client)
{
    preAudioClients.removeFirstMatchingValue (client);
}

void AudioDevice::AddAudioCallbackClient (AudioCallbackClient* client) { audioClients.add (client); }

void AudioDevice::RemoveAudioCallbackClient (AudioCallbackClient* client)
{
    audioClients.removeFirstMatchingValue (client);
}

juce::String AudioDevice::Open (int numInputs, int numOutputs, uint32_t maxBlockSize, bool selectDefaultOnFailure)
{
    {
        // A device may already be running; keep its blocks away from the buffers.
        const CallbackDisabler::ScopedDisable hold (*this);
        ioPatch.Build ({}, numInputs, numOutputs, maxBlockSize);
    }

    std::unique_ptr<juce::XmlElement> savedState;

    if (userSettings != nullptr)
        savedState = userSettings->getXmlValue (GetDeviceStateKey());

    const auto error = deviceManager.initialise (numInputs, numOutputs, savedState.get(), selectDefaultOnFailure);
    EnableMidiInputs();
    return error;
}

void AudioDevice::Close()
{
    if (deviceManager.getCurrentAudioDevice() != nullptr && userSettings != nullptr)
    {
        if (auto state = CreateDeviceState (deviceManager))
        {
            userSettings->setValue (GetDeviceStateKey(), state.get());

            if (settings != nullptr)
                settings->saveIfNeeded();
        }
    }

    deviceManager.closeAudioDevice();

    const CallbackDisabler::ScopedDisable hold (*this);
    ioPatch.Clear();
}

void AudioDevice::EnableMidiInputs() { SetMidiInputsEnabled (true); }

void AudioDevice::DisableMidiInputs() { SetMidiInputsEnabled (false); }

void AudioDevice::SetMidiInputsEnabled (bool enabled)
{
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager.setMidiInputDeviceEnabled (input.identifier, enabled);
}

void AudioDevice::AttachToDeviceManager() { deviceManager.addAudioCallback (this); }

void AudioDevice::DetachFromDeviceManager() { deviceManager.removeAudioCallback (this); }

void AudioDevice::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        nominalSampleRate.store ((float) device->getCurrentSampleRate());

    currentDevice.store (device);
}

void AudioDevice::audioDeviceStopped() { currentDevice.store (nullptr); }

void AudioDevice::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                                    float* const* outputs, int numOutputChannels, int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    const juce::ScopedNoDenormals noDenormals;
    const ScopedAudioCallbackThread audioThread;

    const float nominalRate = nominalSampleRate.load();
    clock.Update (numSamples, nominalRate);

    AudioTimeInfo info;
    info.device = currentDevice.load();
    info.blockTimeMs = clock.GetTime();
    info.sampleRate = clock.HasMeasuredRate() ? clock.GetSampleRate() : nominalSampleRate.load();

    // An empty block is treated like a held-out one: there is nothing to play.
    if (numSamples <= 0)
        return;

    for (int c = 0; c < numOutputChannels; ++c)
        if (outputs[c] != nullptr)
            ZeroBytes (outputs[c], (uint32_t) numSamples * (uint32_t) sizeof (float));

    const CallbackDisabler::ScopedCallback scope (*this);

    if (!scope.allowed || (uint32_t) numSamples > ioPatch.GetMaxBlockSize())
        return;

    for (auto* client : preAudioClients)
        client->PreAudioCallback();

    const float** ins = ioPatch.PatchInputs (inputs, numInputChannels);
    float** outs = ioPatch.PatchOutputs (outputs, numOutputChannels, numSamples);

    for (auto* client : audioClients)
        client->AudioCallback (ins, outs, numSamples, &info);
}
} // namespace Work
