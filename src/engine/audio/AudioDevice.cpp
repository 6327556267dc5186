#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioCallbackThread.h"
#include "core/ByteTools.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto deviceStateKey = ScrambleText<10> ("audioSetup");

// A device manager that a call never gave back when its device went (a server
// that stopped answering while the program quit). It is never deleted: deleting
// it would wait for the server in turn, and the program ends around it.
juce::AudioDeviceManager* leftBehind = nullptr;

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

AudioDevice::AudioDevice (juce::PropertySet* userSettingsToUse) : userSettings (userSettingsToUse)
{
    AttachToDeviceManager();
}

AudioDevice::~AudioDevice()
{
    // While a call holds the manager, the message thread may not touch it, so this
    // callback stays registered with it. The call's device was stopped before it
    // began to wait (closing) or is not started yet (opening); an opening that
    // returned in the moments between here and the end of the program could still
    // reach this object. Only a quit goes on while a call holds the manager, and
    // the program ends right after.
    if (!IsBusy())
        DetachFromDeviceManager();

    DisableMidiInputs();
    midiGuiManager.reset();

    if (!CloseDevice())
        leftBehind = deviceManager.release();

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
    Prepare (numInputs, numOutputs, maxBlockSize);
    const auto savedState = ReadSavedState();
    return Initialise (numInputs, numOutputs, savedState.get(), selectDefaultOnFailure, false);
}

void AudioDevice::Prepare (int numInputs, int numOutputs, uint32_t maxBlockSize)
{
    // A device may already be running; keep its blocks away from the buffers.
    const CallbackDisabler::ScopedDisable hold (*this);
    ioPatch.Build ({}, numInputs, numOutputs, maxBlockSize);
}

juce::String AudioDevice::OpenState (const juce::XmlElement* state)
{
    return Initialise (ioPatch.GetNumInputs(), ioPatch.GetNumOutputs(), state, false, true);
}

juce::String AudioDevice::Initialise (int numInputs, int numOutputs, const juce::XmlElement* state,
                                      bool selectDefaultOnFailure, bool closeFirst)
{
    // The call may outlive this function: it works on copies of its own.
    auto error = std::make_shared<juce::String>();
    std::shared_ptr<const juce::XmlElement> target;

    if (state != nullptr)
        target = std::make_shared<const juce::XmlElement> (*state);

    const auto opening = [=] (juce::AudioDeviceManager& manager)
    {
        if (closeFirst)
            manager.closeAudioDevice();

        *error = manager.initialise (numInputs, numOutputs, target.get(), selectDefaultOnFailure);
    };

    if (!CallAndWait (opening, answerWaitMs))
        return {};

    EnableMidiInputs();
    return *error;
}

void AudioDevice::TryOpenState (std::unique_ptr<juce::XmlElement> state, ListedCheck isListed)
{
    const std::shared_ptr<const juce::XmlElement> target (std::move (state));
    const int numInputs = ioPatch.GetNumInputs(), numOutputs = ioPatch.GetNumOutputs();

    const auto attempt = [=] (juce::AudioDeviceManager& manager)
    {
        if (!isListed (manager, target.get()))
            return;

        manager.closeAudioDevice();
        manager.initialise (numInputs, numOutputs, target.get(), false);
    };

    CallAndWait (attempt, answerWaitMs);
}

bool AudioDevice::ScanDevices (int waitMs)
{
    const auto scan = [] (juce::AudioDeviceManager& manager)
    {
        for (auto* type : manager.getAvailableDeviceTypes())
            type->scanForDevices();
    };

    return CallAndWait (scan, waitMs);
}

bool AudioDevice::CallAndWait (std::function<void (juce::AudioDeviceManager&)> call, int waitMs)
{
    if (IsBusy())
        return false;

    return deviceCall.Run ([manager = deviceManager.get(), call = std::move (call)] { call (*manager); }, waitMs);
}

bool AudioDevice::TakeFinishedCall()
{
    if (!deviceCall.TakeLateReturn())
        return false;

    EnableMidiInputs();
    return true;
}

std::unique_ptr<juce::XmlElement> AudioDevice::ReadSavedState() const
{
    return userSettings != nullptr ? userSettings->getXmlValue (GetDeviceStateKey()) : nullptr;
}

std::unique_ptr<juce::XmlElement> AudioDevice::CreateState() const { return CreateDeviceState (*deviceManager); }

void AudioDevice::SaveState()
{
    if (IsBusy() || userSettings == nullptr || deviceManager->getCurrentAudioDevice() == nullptr)
        return;

    if (auto state = CreateState())
        userSettings->setValue (GetDeviceStateKey(), state.get());
}

bool AudioDevice::Close (int waitMs)
{
    SaveState();
    const bool closed = CloseDevice (waitMs);

    // A device whose closing still runs was stopped before it began to wait.
    const CallbackDisabler::ScopedDisable hold (*this);
    ioPatch.Clear();
    return closed;
}

bool AudioDevice::CloseDevice (int waitMs)
{
    if (!IsBusy() && deviceManager->getCurrentAudioDevice() == nullptr)
        return true;

    return CallAndWait ([] (juce::AudioDeviceManager& manager) { manager.closeAudioDevice(); }, waitMs);
}

void AudioDevice::EnableMidiInputs() { SetMidiInputsEnabled (true); }

void AudioDevice::DisableMidiInputs() { SetMidiInputsEnabled (false); }

void AudioDevice::SetMidiInputsEnabled (bool enabled)
{
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager->setMidiInputDeviceEnabled (input.identifier, enabled);
}

// The framework tells a callback that leaves or joins a running device that the
// device stopped or starts; neither is a stop or start of the device itself.
void AudioDevice::AttachToDeviceManager()
{
    reattaching.store (true);
    deviceManager->addAudioCallback (this);
    reattaching.store (false);

    // The framework tells a stop to the callbacks it holds at that moment: one
    // reported while this callback was out reached nobody. A device stops playing
    // before it reports, so asking it now misses nothing.
    auto* device = deviceManager->getCurrentAudioDevice();

    if (running.load() && (device == nullptr || !device->isPlaying()))
    {
        running.store (false);
        lossReported.store (true);
    }
}

void AudioDevice::DetachFromDeviceManager()
{
    reattaching.store (true);
    deviceManager->removeAudioCallback (this);
    reattaching.store (false);
}

void AudioDevice::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device != nullptr)
        nominalSampleRate.store ((float) device->getCurrentSampleRate());

    currentDevice.store (device);

    if (reattaching.load())
        return;

    lastBlockSize.store (0, std::memory_order_relaxed);
    lastInputCount.store (-1, std::memory_order_relaxed);
    discardQueued.store (true);
    running.store (true);
}

void AudioDevice::audioDeviceStopped()
{
    currentDevice.store (nullptr);

    // Every stop the program asks for is made on the message thread or by a device
    // call; a device that closes itself (a JACK server shutting down) reports from
    // a thread of its own.
    if (!juce::MessageManager::existsAndIsCurrentThread() && !DeviceCall::IsCallThread())
    {
        running.store (false);
        lossReported.store (true);
        return;
    }

    if (!reattaching.load())
        running.store (false);
}

void AudioDevice::audioDeviceError (const juce::String&) { lossReported.store (true); }

void AudioDevice::DiscardQueuedCommands()
{
    for (auto* client : preAudioClients)
        client->DiscardQueuedCommands();

    for (auto* client : audioClients)
        client->DiscardQueuedCommands();
}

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

    blockCount.store (blockCount.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    lastBlockSize.store (numSamples, std::memory_order_relaxed);
    lastInputCount.store (numInputChannels, std::memory_order_relaxed);

    for (int c = 0; c < numOutputChannels; ++c)
        if (outputs[c] != nullptr)
            ZeroBytes (outputs[c], (uint32_t) numSamples * (uint32_t) sizeof (float));

    const CallbackDisabler::ScopedCallback scope (*this);

    if (!scope.allowed)
        return;

    if ((uint32_t) numSamples > ioPatch.GetMaxBlockSize())
    {
        discardQueued.store (true, std::memory_order_relaxed);
        return;
    }

    if (discardQueued.exchange (false))
        DiscardQueuedCommands();

    for (auto* client : preAudioClients)
        client->PreAudioCallback();

    const float** ins = ioPatch.PatchInputs (inputs, numInputChannels);
    float** outs = ioPatch.PatchOutputs (outputs, numOutputChannels, numSamples);

    for (auto* client : audioClients)
        client->AudioCallback (ins, outs, numSamples, &info);
}
} // namespace Work
