#pragma once

#include "core/CallbackDisabler.h"
#include "engine/audio/AudioCallbackClient.h"
#include "engine/audio/CallbackClock.h"
#include "engine/audio/DeviceCall.h"
#include "engine/audio/IOPatch.h"
#include "engine/audio/ServerAnswerWatch.h"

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

    The framework's device manager and its devices are the message thread's: every
    call on them is made there, as the framework is written (a JACK device also
    posts work of its own to the message thread). Opening, scanning and closing,
    though, can wait inside a device's client library for as long as its server
    does not answer (a JACK server that was paused or hangs). So before any such
    call ServerAnswers tells whether the server answers now, waiting a few
    milliseconds at most on the message thread: a check that returned a moment
    ago tells so, whether a server answered it or refused it at once (none runs:
    the framework cannot wait for it either); so does a block of the running
    server device that arrives meanwhile (one that came an instant before may have
    been the last before a pause). Otherwise a check starts, a throwaway JACK
    client opened and closed on a thread of its own (DeviceCall, JackServerProbe),
    for the rest of the wait: enough for a refusal, not for a healthy server's
    answer (tens of milliseconds). When no answer came, no call is made: the
    check goes on by itself (IsBusy), no other starts meanwhile, and
    TakeLateAnswer reports once that it returned, so that the owner makes its
    call on a later tick, while the answer is fresh. A stopped device's blocks
    are never waited for. Closing a device of another type (ALSA) reaches no
    server and needs no check. The check's thread touches nothing of
    the framework's, so a device that goes while a check waits is never reached
    from it. A server that stops answering in the instant between an answer and
    the end of the call still holds that call, and the window with it, until it
    answers: that instant is all that remains.

    Whether the server holds things up is followed by one ServerAnswerWatch,
    which every owner that shows it (the status lines, the options' selector)
    updates on its ticks and reads (FollowServer): the blocks of the running
    server device that stay away, or a check that has waited longer than a
    healthy server takes, for the server of the device that runs (a check while
    a device of another type plays waits for another server) or, while none
    runs, of the device last asked to open.

    At quit a device whose server does not answer is not closed: its manager is
    left behind, never deleted, so that the program can end around it.
*/
class AudioDevice : public juce::AudioIODeviceCallback, public CallbackDisabler::Manager
{
public:
    /** The user-settings key of the saved device state. */
    static juce::String GetDeviceStateKey();

    /** How long the message thread waits for a check at most: a server that is
        not there refuses within it (about 5 ms); a healthy one answers in 30 to
        60 ms, and the call follows on a later tick. */
    static constexpr int checkWaitMs = 10;

    /** How long the end of the device waits for its server before it leaves the
        device open behind it (a quit): a server that has ended refuses at once and
        a healthy one answers well within it, so only a paused one costs it. */
    static constexpr int quitWaitMs = 250;

    /** As a wait: the one set with the check, checkWaitMs unless a test chose another. */
    static constexpr int checkWaitOfTheCheck = -1;

    /** How long after a check returned that its answer holds. */
    static constexpr double freshAnswerMs = 100.0;

    /** Whether devices of this type belong to an audio server (JACK): the server
        check asks it, closing them waits for it, and they report their own stops
        when it goes (their blocks only stop while it is paused or busy). */
    static bool IsServerType (const juce::String& typeName) { return typeName == "JACK"; }
    static bool IsServerDevice (const juce::AudioIODevice* device);

    /** userSettings may be null: the device state is then neither read nor saved.
        Quietens the JACK library's terminal lines before the framework's first client. */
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
        framework's error text, empty on success; empty too when the server has not
        answered yet (then IsBusy, and the opening is for a later tick). */
    juce::String Open (int numInputs, int numOutputs, uint32_t maxBlockSize, bool selectDefaultOnFailure);

    /** Prepares the channel completion only; the device stays as it is. */
    void Prepare (int numInputs, int numOutputs, uint32_t maxBlockSize);

    /** Whether a scan of the device types finds what a device state names. */
    using ListedCheck = std::function<bool (juce::AudioDeviceManager&, const juce::XmlElement*)>;

    /** Once the server answers: scans with isListed and, when it finds what state
        names (null: the default device of the default type), closes the device and
        opens that one with the channel counts last prepared. */
    void TryOpenState (const juce::XmlElement* state, ListedCheck isListed);

    /** The device state in the user settings, or null. */
    std::unique_ptr<juce::XmlElement> ReadSavedState() const;

    /** The state to keep of the device that runs (or was chosen), or null. */
    std::unique_ptr<juce::XmlElement> CreateState() const;

    /** Whether the framework may be called now, waiting waitMs at most: true when
        the server answers (a check that returned a moment ago, refused or not, or
        a block of the running server device that arrives meanwhile); otherwise
        starts a check for the rest of the wait, and is false when it has not
        returned (not now: ask again once it has, TakeLateAnswer). */
    bool ServerAnswers (int waitMs = checkWaitOfTheCheck);

    /** The device to open next is the one state names (null: the default one): a
        check blames its server while no device runs. Open and TryOpenState say so
        themselves. */
    void AwaitDevice (const juce::XmlElement* state);

    /** How long (Work::NowMs) the check that waits has waited; 0 when none does. */
    int64_t CheckWaitsMs() const noexcept { return deviceCall.RunningForMs(); }

    /** Message thread, on the ticks of every owner that shows it: updates the one
        watch of the server and returns whether it counts as not answering. */
    bool FollowServer();

    /** What the last FollowServer found. */
    bool ServerDoesNotAnswer() const noexcept { return serverWatch.DoesNotAnswer(); }

    /** The device plays again: what its server did before is past. */
    void ForgetServerAlarm() noexcept { serverWatch = {}; }

    /** Replaces the throwaway client of the check (tests: a server that waits), and
        how long a call waits for it by default; the check returns whether a
        server answered. */
    void SetServerCheck (std::function<bool()> check, int waitMs = checkWaitMs)
    {
        serverCheck = std::move (check);
        checkWait = waitMs;
    }

    /** Saves the state of the device that runs in the user settings. */
    void SaveState();

    /** Saves a device state in the user settings. */
    void StoreState (const juce::XmlElement& state);

    /** Saves the device state and closes the device when its server answers
        (ServerAnswers with waitMs); false when it does not (the device stays open). */
    bool Close (int waitMs = checkWaitOfTheCheck);

    /** Closes the device without saving its state, as Close does. */
    bool CloseDevice (int waitMs = checkWaitOfTheCheck);

    /** A check still waits for a server that did not answer in time: the server
        does not answer, and nothing calls the framework. */
    bool IsBusy() const noexcept { return deviceCall.IsRunning(); }

    /** Message thread: true once when a check that outlived its wait has returned;
        its answer is fresh for freshAnswerMs from its return. */
    bool TakeLateAnswer() noexcept { return deviceCall.TakeLateReturn(); }

    void EnableMidiInputs();
    void DisableMidiInputs();

    void AttachToDeviceManager();
    void DetachFromDeviceManager();

    /** Calls that can reach the server are made only after ServerAnswers. */
    juce::AudioDeviceManager& GetDeviceManager() noexcept { return *deviceManager; }
    const juce::AudioDeviceManager& GetDeviceManager() const noexcept { return *deviceManager; }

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

    /** Message thread: how long (Work::NowMs) no block has arrived from a device of
        an audio server (JACK) that claims to run, since it started; 0 for any other
        device, or none. A server device without blocks: its server does not answer. */
    int64_t ServerBlocksMissingMs() const;

    /** Samples and input channels of the last block since the device started;
        0 and -1 before its first block. */
    int GetLastBlockSize() const noexcept { return lastBlockSize.load (std::memory_order_relaxed); }
    int GetLastInputCount() const noexcept { return lastInputCount.load (std::memory_order_relaxed); }

    /** How long the last block took to play at the device's rate; 0 before the first. */
    double GetBlockPeriodMs() const noexcept;

private:
    bool BlockArrivesBefore (double endMs) const;
    void SetMidiInputsEnabled (bool enabled);
    void DiscardQueuedCommands();

    std::unique_ptr<MidiCommands::MidiGuiManager, MidiGuiManagerDeleter> midiGuiManager { nullptr, nullptr };
    juce::PropertySet* userSettings;
    // Owned; left behind when the device goes while its server does not answer.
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
    std::atomic<int64_t> lastBlockMs { 0 }; // the same

    DeviceCall deviceCall; // message thread; runs the server check
    std::function<bool()> serverCheck;
    int checkWait = checkWaitMs;
    // When the last check returned (hi-res millisecond counter); shared with
    // checks that outlive the device.
    struct CheckResult
    {
        std::atomic<double> returnedMs { -1.0e12 };
    };

    std::shared_ptr<CheckResult> lastCheck = std::make_shared<CheckResult>();
    ServerAnswerWatch serverWatch;
    // The device last asked to open (or the default one) belongs to a server.
    bool awaitsServerDevice = true;

    JUCE_DECLARE_NON_COPYABLE (AudioDevice)
};
} // namespace Work
