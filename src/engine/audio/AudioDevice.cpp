#include "engine/audio/AudioDevice.h"

#include "core/ByteTools.h"
#include "core/NowMs.h"
#include "core/ScrambledText.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/audio/JackServerProbe.h"

#include <utility>

namespace Work
{
namespace
{
constexpr auto deviceStateKey = ScrambleText<10> ("audioSetup");

// A device manager whose device could not be closed when it went (a server that
// did not answer while the program quit). It is never deleted: deleting it would
// wait for the server, and the program ends around it.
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

bool AudioDevice::IsServerDevice (const juce::AudioIODevice* device)
{
    return device != nullptr && IsServerType (device->getTypeName());
}

AudioDevice::AudioDevice (juce::PropertySet* userSettingsToUse) :
    userSettings (userSettingsToUse), serverCheck (JackServerProbe::Check)
{
    JackServerProbe::QuietenLibrary();
    AttachToDeviceManager();
}

AudioDevice::~AudioDevice()
{
    // Leaves the manager even when its device cannot be closed: a server that goes
    // on before the program ends then calls nobody that is gone.
    DetachFromDeviceManager();
    DisableMidiInputs();
    midiGuiManager.reset();

    if (!CloseDevice (quitWaitMs))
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
    AwaitDevice (savedState.get());

    if (!ServerAnswers())
        return {};

    auto error = deviceManager->initialise (numInputs, numOutputs, savedState.get(), selectDefaultOnFailure);
    EnableMidiInputs();
    return error;
}

void AudioDevice::Prepare (int numInputs, int numOutputs, uint32_t maxBlockSize)
{
    // A device may already be running; keep its blocks away from the buffers.
    const CallbackDisabler::ScopedDisable hold (*this);
    ioPatch.Build ({}, numInputs, numOutputs, maxBlockSize);
}

void AudioDevice::TryOpenState (const juce::XmlElement* state, ListedCheck isListed)
{
    AwaitDevice (state);

    if (!ServerAnswers() || !isListed (*deviceManager, state))
        return;

    deviceManager->closeAudioDevice();
    deviceManager->initialise (ioPatch.GetNumInputs(), ioPatch.GetNumOutputs(), state, false);
    EnableMidiInputs();
}

void AudioDevice::AwaitDevice (const juce::XmlElement* state)
{
    // No state stands for the default device, which the first scan finds: a
    // server's, when one runs.
    awaitsServerDevice = state == nullptr || IsServerType (state->getStringAttribute ("deviceType"));
}

bool AudioDevice::ServerAnswers (int waitMs)
{
    if (IsBusy())
        return false;

    if (waitMs < 0)
        waitMs = checkWait;

    // A check that returned a moment ago holds, refused or not: a server that is
    // not there refuses the framework's client at once as well. A slow server,
    // whose every answer comes after the wait, is called on its answer.
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now - lastCheck->returnedMs.load() < freshAnswerMs)
        return true;

    // Only a block that arrives now tells that the server still runs: one that came
    // an instant ago may have been its last before a pause. Up to half the short
    // wait for it (a longer wait: a block period and a half), the rest for a check.
    const auto blockWaitMs = std::max (checkWaitMs / 2.0, 1.5 * GetBlockPeriodMs());

    if (BlockArrivesBefore (now + std::min (waitMs / 2.0, blockWaitMs)))
        return true;

    const auto check = [check = serverCheck, result = lastCheck]
    {
        check();
        result->returnedMs.store (juce::Time::getMillisecondCounterHiRes());
    };

    const auto left = now + waitMs - juce::Time::getMillisecondCounterHiRes();
    return deviceCall.Run (check, std::max (0, (int) left));
}

bool AudioDevice::BlockArrivesBefore (double endMs) const
{
    // A stopped device tells nothing (its server may have ended), nor does one
    // whose blocks have already stayed away for the watch's gap.
    if (!IsRunning() || !IsServerDevice (deviceManager->getCurrentAudioDevice()) ||
        NowMs() - lastBlockMs.load (std::memory_order_relaxed) >= ServerAnswerWatch::GapMs (GetBlockPeriodMs()))
        return false;

    const auto from = GetBlockCount();

    while (GetBlockCount() == from)
    {
        if (juce::Time::getMillisecondCounterHiRes() >= endMs)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

bool AudioDevice::FollowServer()
{
    // A check blames the server of the device that runs, or, while none runs, of
    // the one to open; a device of another type that plays waits for no server.
    const bool concerned = IsRunning() ? IsServerDevice (deviceManager->getCurrentAudioDevice()) : awaitsServerDevice;
    const bool checkHolds = concerned && CheckWaitsMs() >= ServerAnswerWatch::slowCheckMs;
    return serverWatch.Update (checkHolds, ServerBlocksMissingMs(), GetBlockPeriodMs(), NowMs());
}

int64_t AudioDevice::ServerBlocksMissingMs() const
{
    if (!IsRunning() || !IsServerDevice (deviceManager->getCurrentAudioDevice()))
        return 0;

    return std::max<int64_t> (0, NowMs() - lastBlockMs.load (std::memory_order_relaxed));
}

double AudioDevice::GetBlockPeriodMs() const noexcept
{
    const auto rate = nominalSampleRate.load();
    const auto samples = GetLastBlockSize();
    return rate > 0.0f && samples > 0 ? 1000.0 * samples / rate : 0.0;
}

std::unique_ptr<juce::XmlElement> AudioDevice::ReadSavedState() const
{
    return userSettings != nullptr ? userSettings->getXmlValue (GetDeviceStateKey()) : nullptr;
}

std::unique_ptr<juce::XmlElement> AudioDevice::CreateState() const { return CreateDeviceState (*deviceManager); }

void AudioDevice::SaveState()
{
    if (deviceManager->getCurrentAudioDevice() == nullptr)
        return;

    if (auto state = CreateState())
        StoreState (*state);
}

void AudioDevice::StoreState (const juce::XmlElement& state)
{
    if (userSettings != nullptr)
        userSettings->setValue (GetDeviceStateKey(), &state);
}

bool AudioDevice::Close (int waitMs)
{
    SaveState();
    const bool closed = CloseDevice (waitMs);

    // A device left open keeps its blocks away from the buffers.
    const CallbackDisabler::ScopedDisable hold (*this);
    ioPatch.Clear();
    return closed;
}

bool AudioDevice::CloseDevice (int waitMs)
{
    auto* device = deviceManager->getCurrentAudioDevice();

    if (device == nullptr)
        return true;

    if (IsServerDevice (device) && !ServerAnswers (waitMs))
        return false;

    deviceManager->closeAudioDevice();
    return true;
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
    lastBlockMs.store (NowMs(), std::memory_order_relaxed); // blocks are missed from here on
    discardQueued.store (true);
    running.store (true);
}

void AudioDevice::audioDeviceStopped()
{
    currentDevice.store (nullptr);

    // Every stop the program asks for is made on the message thread; a device that
    // closes itself (a JACK server shutting down) reports from a thread of its own.
    if (!juce::MessageManager::existsAndIsCurrentThread())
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
    lastBlockMs.store (clock.GetArrivalTime(), std::memory_order_relaxed);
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
