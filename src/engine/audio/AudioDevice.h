#pragma once

#include "engine/audio/AudioCallbackClient.h"
#include "engine/audio/CallbackClock.h"
#include "engine/audio/DeviceCall.h"
#include "engine/audio/IOPatch.h"
#include "core/CallbackDisabler.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Work
{
namespace MidiCommands
{
class MidiGuiManager;
}

/**
    The program's audio device: owns the framework's device manager and is its
    one audio callback.

    Each block, on the audio thread: time the block, zero the device's outputs,
    and then, unless the message thread holds the callback out (the Manager base)
    or the block is empty or larger than the prepared buffers, run every
    pre-audio client, complete the channel lists to the program's channel counts
    and run every audio client with the block's time and rate. A held-out block is
    therefore silent.

    Everything else runs on the message thread. The client lists are changed only
    while no device is open or while the callback is detached.

    The MIDI dispatch manager belongs to a later subsystem; its owner hands it
    over after construction, and the device deletes it when it goes, after
    switching the MIDI inputs off and leaving the device manager.

    The device can stop without being asked: a JACK device closes itself when its
    server shuts down and reports the stop from the server's thread, and a device
    can report an error. Either is recorded in an atomic flag that the message
    thread takes (TakeLossReport); stops and starts the message thread asks for
    itself (opening, closing, device changes) are not losses. The first block
    that reaches the clients after a start, or after blocks too large to run,
    first has every client drop the presses queued meanwhile, so that none of
    them is carried out late. The callback also records the size and input
    count of the last block for the status line, and counts the blocks that
    arrive, so that the message thread can tell a device that runs from one
    that only claims to.

    A stop reported while the callback is detached from the device manager
    reaches nobody (the manager tells only the callbacks it holds), so every
    re-attach asks the device itself whether it still plays.

    Opening, scanning and closing can wait inside a device's client library for as
    long as its server does not answer (a JACK server that was stopped or hangs).
    These calls therefore run on a thread of their own (DeviceCall), and the
    message thread waits for each at most a deadline: answerWaitMs, or at quit
    what the caller gives. While such a call runs, the device manager belongs to
    the call's thread: IsBusy is true and the message thread leaves the manager's
    audio side alone (its MIDI side and its change listeners stay the message
    thread's). A call that outlived its wait is followed up on the message thread
    once TakeFinishedCall reports its return; the device manager's change messages
    that arrive while it runs are not to be trusted until then. A stop reported
    from the call's thread was asked for, as one from the message thread is.

    A call that never returns keeps the device manager: when the device goes
    while one runs (at quit), the manager is left behind, never deleted, so that
    the program can end around it.
*/
class AudioDevice : public juce::AudioIODeviceCallback, public CallbackDisabler::Manager
{
public:
    /** The user-settings key of the saved device state. */
    static juce::String GetDeviceStateKey();

    /** How long the message thread waits for opening or closing the device. */
    static constexpr int answerWaitMs = 1000;

    /** userSettings may be null: the device state is then neither read nor saved. */
    explicit AudioDevice (juce::PropertySet* userSettings);
    ~AudioDevice() override;

    using MidiGuiManagerDeleter = void (*) (MidiCommands::MidiGuiManager*);

    /** Takes ownership of the MIDI dispatch manager; deleter destroys it. */
    void SetMidiGuiManager (MidiCommands::MidiGuiManager* manager, MidiGuiManagerDeleter deleter);
    MidiCommands::MidiGuiManager* GetMidiGuiManager() const noexcept { return midiGuiManager.get(); }

    void AddPreAudioCallbackClient (PreAudioCallbackClient* client);
    void RemovePreAudioCallbackClient (PreAudioCallbackClient* client);
    void AddAudioCallbackClient (AudioCallbackClient* client);
    void RemoveAudioCallbackClient (AudioCallbackClient* client);

    /** Prepares the channel completion for blocks of up to maxBlockSize samples and
        opens the device saved in the user settings (or the default one). Returns the
        framework's error text, empty on success; empty too when the opening did not
        return within answerWaitMs (then IsBusy), or could not start because a call
        still runs. */
    juce::String Open (int numInputs, int numOutputs, uint32_t maxBlockSize, bool selectDefaultOnFailure);

    /** Prepares the channel completion only; the device stays as it is. */
    void Prepare (int numInputs, int numOutputs, uint32_t maxBlockSize);

    /** Closes the device and opens the one a device state describes (null: the
        default device of the default type), with the channel counts last prepared.
        Waits as Open does. */
    juce::String OpenState (const juce::XmlElement* state);

    /** Whether a scan of the device types finds what a device state names. */
    using ListedCheck = std::function<bool (juce::AudioDeviceManager&, const juce::XmlElement*)>;

    /** Scans with isListed and, when it finds the device, opens it as OpenState
        does; waits as Open does, and the end of a try that outlived the wait shows
        through TakeFinishedCall. */
    void TryOpenState (std::unique_ptr<juce::XmlElement> state, ListedCheck isListed);

    /** The device state in the user settings, or null. */
    std::unique_ptr<juce::XmlElement> ReadSavedState() const;

    /** The state to keep of the device that runs (or was chosen), or null. */
    std::unique_ptr<juce::XmlElement> CreateState() const;

    /** Scans every device type again, waiting up to waitMs; false when the scan
        still runs (a server that does not answer) or could not start. */
    bool ScanDevices (int waitMs = answerWaitMs);

    /** Saves the state of the device that runs in the user settings; nothing while
        a call runs. */
    void SaveState();

    /** Saves the device state and closes the device, waiting up to waitMs; false
        when the closing still runs. */
    bool Close (int waitMs = answerWaitMs);

    /** Closes the device without saving its state, waiting up to waitMs. */
    bool CloseDevice (int waitMs = answerWaitMs);

    /** A device call runs: the device manager is not the message thread's. */
    bool IsBusy() const noexcept { return deviceCall.IsRunning(); }

    /** A device call has run for answerWaitMs or longer: the server does not answer. */
    bool IsUnanswered() const noexcept { return deviceCall.RunningForMs() >= answerWaitMs; }

    /** Message thread: true once when a call that outlived its wait has returned;
        the MIDI inputs are switched on again then. */
    bool TakeFinishedCall();

    void EnableMidiInputs();
    void DisableMidiInputs();

    void AttachToDeviceManager();
    void DetachFromDeviceManager();

    /** The message thread uses it only while no call runs (IsBusy). */
    juce::AudioDeviceManager& GetDeviceManager() noexcept { return *deviceManager; }

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels, float* const* outputs,
                                           int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;

    //==============================================================================
    /** True from a device start to its next stop; attaching and detaching this
        callback do not count. */
    bool IsRunning() const noexcept { return running.load(); }

    /** Message thread: true once for every stop or error that nobody asked for. */
    bool TakeLossReport() noexcept { return lossReported.exchange (false); }

    /** Blocks that have arrived since construction (wrapping); any block counts,
        held out, oversized or not. */
    uint32_t GetBlockCount() const noexcept { return blockCount.load (std::memory_order_relaxed); }

    /** Message thread: the presses queued until the next block are dropped there. */
    void DropQueuedCommandsAtNextBlock() noexcept { discardQueued.store (true); }

    /** Samples and input channels of the last block since the device started;
        0 and -1 before its first block. */
    int GetLastBlockSize() const noexcept { return lastBlockSize.load (std::memory_order_relaxed); }
    int GetLastInputCount() const noexcept { return lastInputCount.load (std::memory_order_relaxed); }

private:
    juce::String Initialise (int numInputs, int numOutputs, const juce::XmlElement* state, bool selectDefaultOnFailure,
                             bool closeFirst);
    bool CallAndWait (std::function<void (juce::AudioDeviceManager&)> call, int waitMs);
    void SetMidiInputsEnabled (bool enabled);
    void DiscardQueuedCommands();

    std::unique_ptr<MidiCommands::MidiGuiManager, MidiGuiManagerDeleter> midiGuiManager { nullptr, nullptr };
    juce::PropertySet* userSettings;
    // Owned; left behind when the device goes while a call still holds it.
    std::unique_ptr<juce::AudioDeviceManager> deviceManager = std::make_unique<juce::AudioDeviceManager>();
    juce::Array<PreAudioCallbackClient*> preAudioClients;
    juce::Array<AudioCallbackClient*> audioClients;
    IOPatch ioPatch;
    CallbackClock clock;

    // Set when the device starts; the nominal rate stays after it stops.
    std::atomic<juce::AudioIODevice*> currentDevice { nullptr };
    std::atomic<float> nominalSampleRate { 0.0f };

    std::atomic<bool> running { false }, lossReported { false }, discardQueued { false };
    std::atomic<bool> reattaching { false }; // set by the message thread around attach and detach
    std::atomic<int> lastBlockSize { 0 }, lastInputCount { -1 };
    std::atomic<uint32_t> blockCount { 0 }; // written by the audio thread alone

    DeviceCall deviceCall; // message thread

    JUCE_DECLARE_NON_COPYABLE (AudioDevice)
};
} // namespace Work
