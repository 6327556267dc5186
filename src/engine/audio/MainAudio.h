#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioHostView.h"
#include "engine/audio/BlockWatch.h"
#include "engine/audio/BufferPatch.h"
#include "engine/audio/DeviceLoss.h"
#include "engine/audio/LevelMeterState.h"
#include "engine/looper/LooperMixerLink.h"
#include "engine/mixer/MixerChannelSet.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Work
{
class TornavelLooper;
struct EngineSettings;

/**
    The audio host: joins the audio device to the looper, the mixer and the level
    meters.

    Each block, on the audio thread: the looper plays and records into the loop
    buffers, the input meters are fed, every loop channel is mixed onto the output
    pairs of its buses and metered, the mix bus applies its gains in place, the
    output meters are fed, and with input thru the inputs are added to the outputs.

    On the message thread it creates and destroys the looper and the mixer, opens
    and closes the device, and follows device changes: the looper's latencies and
    rate, the status line, and the MIDI inputs (reached through an attach function,
    since the MIDI subsystem is built after the engine). The meter lists and the
    client registration change only while the device is closed.

    A device that stops or fails without being asked, that claims to run while no
    block arrives (BlockWatch), or that cannot be opened at start is lost: the
    host closes it, says so in the status and message lines (and, at start, in a
    box), silences the meters, and on the main view's tick tries to open it again
    (DeviceLoss), quietly, until a device runs again; the looper, its loops and
    the MIDI bindings stay as they are meanwhile. The loss outlives Stop and
    Start, so a content rebuild keeps it and its tries. The tick also follows the
    size and the input count of the blocks that actually arrive, so that blocks
    too large to play and a device without inputs are shown while they last.

    Opening and closing the device are made only while its server answers (see
    AudioDevice); the tick never waits for it. An opening whose server has not
    answered yet follows on the tick that takes the answer, and shows nothing
    meanwhile; a server that holds it up (ServerAnswerWatch) turns it into a loss.
    A closing whose server does not answer now is not made and leaves the device
    open (the next opening replaces it). The status and message lines both say
    that the server does not answer while it holds up the device that runs or is
    to open: its check waits longer than a healthy server takes, or a server
    device's blocks stay away for a few block periods (the audio device's one
    watch, which the options' selector follows as well, so that the two agree).
    A check that waits on another server (a JACK check while an ALSA device plays)
    changes nothing they say, and the running device's stops and stalls are
    handled on every tick meanwhile.
    Once a late check returns, the tick follows up: a waiting opening is made, a
    device left open that plays again ends the loss, otherwise the tries go on
    at once.

    It is also the looper's link to the mixer (bus selection and to-main).
*/
class MainAudio : public AudioCallbackClient, public juce::ChangeListener, public LooperMixerLink
{
public:
    static constexpr int maxBlockSize = 4096;

    /** engineSettings must outlive the host; userSettings may be null. */
    MainAudio (juce::PropertySet* userSettings, const EngineSettings& engineSettings);
    ~MainAudio() override;

    /** The main view; may be null (then nothing is shown). */
    void SetView (AudioHostView* view) noexcept { hostView = view; }

    /** Called with null to detach every MIDI input item and with the device manager
        to attach them again. */
    void SetMidiInputAttacher (std::function<void (juce::AudioDeviceManager*)> attacher);

    void CreateLooper (int numInputs, bool stereo, int numLoopChannels, int numBuses);
    void CreateMixer (int numIn, int numOut, int numLoopChannels, bool stereo, bool multiBus, int numBusOutputs);
    void DestroyLooper();

    /** Opens the device; on failure shows the error, posts a notice to the looper
        and tries again quietly. During a loss the device stays closed and the loss
        is shown again. */
    void Start();

    /** Closes the device, saving its state, when its server answers within waitMs
        (a few milliseconds by default); a loss goes on. */
    void Stop (int waitMs = AudioDevice::checkWaitOfTheCheck);

    /** Saves the state of the device that runs, or that ran before a loss, in the
        user settings. */
    void SaveDeviceState();

    /** Message thread, on every tick of the main view: notices a lost or stalled
        device, tries to reopen a lost one when its time has come, and shows changes
        of the block size and input count of the running device. */
    void GuiTimerTick();

    /** No device runs since one stopped without being asked or none could be opened. */
    bool IsDeviceLost() const noexcept { return loss.IsActive(); }

    /** A start waits for the server's answer: the opening follows on a later tick. */
    bool IsOpening() const noexcept { return openWaits; }

    void AddInputMeter (LevelMeterState* meter) { inputMeters.add (meter); }
    void RemoveInputMeter (LevelMeterState* meter) { inputMeters.removeFirstMatchingValue (meter); }
    void AddLoopChannelMeter (LevelMeterState* meter) { loopChannelMeters.add (meter); }
    void RemoveLoopChannelMeter (LevelMeterState* meter) { loopChannelMeters.removeFirstMatchingValue (meter); }
    void AddOutputMeter (LevelMeterState* meter) { outputMeters.add (meter); }
    void RemoveOutputMeter (LevelMeterState* meter) { outputMeters.removeFirstMatchingValue (meter); }

    /** Message thread, from the looper's mix reset. */
    void ResetToMainButtons();

    AudioDevice& GetAudioDevice() noexcept { return audioDevice; }
    TornavelLooper* GetLooper() const noexcept { return looper.get(); }
    MixerChannelSet* GetLoopMixer() const noexcept { return loopMixer.get(); }
    MixerChannelSet* GetBusMixer() const noexcept { return busMixer.get(); }

    /** The loop channels' buffers of the last block (the looper's outputs before mixing). */
    float* const* GetLoopChannels() noexcept { return loopBuffers.GetChannels(); }

    /** The device's rate as last reported by a device change; 0 without a device. */
    uint32_t GetSampleRate() const noexcept { return sampleRate.load(); }

    //==============================================================================
    void AudioCallback (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) override;
    void DiscardQueuedCommands() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // LooperMixerLink, audio thread.
    int GetBusCount() const override { return numBuses; }
    void SetActiveOutputs (int channel, uint32_t outputs) override;
    void SetBusToMain (int bus, bool on) override;

private:
    void AttachMidiInputs (juce::AudioDeviceManager* manager);
    void PostToLooper (const juce::String& text);
    void ServerAnswersAgain();
    bool FollowAnswer();
    void FollowLoss (int64_t now);
    void FollowWaitingOpen();
    bool ShowServerChange (const juce::String& noticeOnAnswer);
    void FollowBlocks();
    void ShowDevice (const juce::String& eventNotice = {});
    void ShowNoDevice (bool lost, const juce::String& eventNotice);
    void ShowRunningDevice (juce::AudioIODevice& device, const juce::String& eventNotice);
    void ShowRunningDeviceStatus (juce::AudioIODevice& device);
    static juce::String StandingNotice (int blockSize, int inputCount);
    juce::String LossNotice() const;
    juce::String LossStatus() const;
    bool ServerDoesNotAnswer() const;
    void BeginLoss();
    void BeginUnansweredLoss();
    void BeginLossOfSavedDevice (uint32_t rate);
    void EndLoss();
    void BlocksStopped();
    void SilenceMeters();

    const EngineSettings& engineSettings;
    AudioDevice audioDevice;
    BufferPatch loopBuffers;
    std::unique_ptr<TornavelLooper> looper;
    std::unique_ptr<MixerChannelSet> loopMixer, busMixer;
    AudioHostView* hostView = nullptr;
    std::function<void (juce::AudioDeviceManager*)> midiInputAttacher;
    juce::Array<LevelMeterState*> inputMeters, loopChannelMeters, outputMeters;
    std::atomic<uint32_t> sampleRate { 0 };
    int mixerInputs = 0, mixerOutputs = 0;

    // Message thread only.
    DeviceLoss loss { audioDevice };
    BlockWatch blockWatch;
    bool openWaits = false; // an opening waits for the server's answer

    // What the status line shows of the running device's blocks, and its notice.
    int shownBlockSize = 0, shownInputCount = -1;
    juce::String shownNotice;
    bool shownUnanswered = false;

    int numInputs = 0, numLoopChannels = 0, numBuses = 0;
    bool stereo = false;

    JUCE_DECLARE_NON_COPYABLE (MainAudio)
};
} // namespace Work
