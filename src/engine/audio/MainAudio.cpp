#include "engine/audio/MainAudio.h"

#include "core/NowMs.h"
#include "core/ScrambledText.h"
#include "engine/looper/EngineSettings.h"
#include "engine/looper/TornavelLooper.h"

namespace Work
{
namespace
{
constexpr auto deviceErrorTitle = ScrambleText<39> ("The audio device could not be opened");
constexpr auto deviceErrorNotice = ScrambleText<60> ("No sound: the audio device could not be opened");
constexpr auto noDeviceFoundText = ScrambleText<62> ("No audio device was found.");
constexpr auto noDeviceFoundNotice = ScrambleText<62> ("No audio device: nothing is recorded or played");
constexpr auto noDeviceNotice = ScrambleText<60> ("No audio device is open");
constexpr auto oversizedBlocksText = ScrambleText<40> ("Silent: choose an audio buffer of");
constexpr auto oversizedBlocksUnit = ScrambleText<20> ("samples or less");
constexpr auto rateLabel = ScrambleText<20> ("kHz:");
constexpr auto bufferLabel = ScrambleText<20> ("buffer:");
constexpr auto inputLatencyLabel = ScrambleText<20> ("in latency:");
constexpr auto outputLatencyLabel = ScrambleText<20> ("out latency:");
constexpr auto noInputsNotice = ScrambleText<80> ("Nothing can be recorded: the audio device has no input channel");
constexpr auto deviceStoppedNotice =
    ScrambleText<80> ("The audio device stopped: recording and playback resume when it is back");
constexpr auto deviceStoppedStatus = ScrambleText<60> ("stopped, not running: trying to open it again");
constexpr auto notOpenStatus = ScrambleText<60> ("not open: trying to open it again");
constexpr auto noDeviceTryingStatus = ScrambleText<60> ("No audio device is open: trying again");
constexpr auto noAnswerStatus = ScrambleText<60> ("the audio server does not answer: waiting for it");
constexpr auto noAnswerNotice =
    ScrambleText<80> ("The audio server does not answer: recording and playback wait for it");
constexpr auto deviceBackNotice = ScrambleText<80> ("The audio device is back: recording and playback go on");
constexpr auto deviceOpenedNotice = ScrambleText<80> ("The audio device is open: recording and playback can start");
constexpr auto backAtRateText = ScrambleText<40> ("The audio device is back at");
constexpr auto recordedAtRateText = ScrambleText<40> ("kHz; the loops were recorded at");
constexpr auto otherSpeedText = ScrambleText<40> ("kHz and play at another speed");

uint32_t ToRate (double rate) { return (uint32_t) juce::jlimit (0.0, 4294967295.0, rate); }

juce::String KiloHertz (double rate) { return juce::String (rate / 1000.0, 1); }
} // namespace

MainAudio::MainAudio (juce::PropertySet* userSettings, const EngineSettings& settingsToRead) :
    engineSettings (settingsToRead), audioDevice (userSettings)
{
    audioDevice.GetDeviceManager().addChangeListener (this);
}

MainAudio::~MainAudio()
{
    audioDevice.GetDeviceManager().removeChangeListener (this);

    if (looper != nullptr)
        DestroyLooper();

    loopBuffers.Release();
}

void MainAudio::SetMidiInputAttacher (std::function<void (juce::AudioDeviceManager*)> attacher)
{
    midiInputAttacher = std::move (attacher);
}

void MainAudio::CreateLooper (int inputs, bool stereoChannels, int loopChannels, int buses)
{
    numInputs = inputs;
    stereo = stereoChannels;
    numLoopChannels = loopChannels;
    numBuses = buses;

    const int deviceInputs = stereo ? 2 * numInputs : numInputs;
    const int deviceOutputs = 2 * numBuses;
    const int loopBufferCount = stereo ? 2 * numLoopChannels : numLoopChannels;

    loopBuffers.Build (loopBufferCount, maxBlockSize);
    looper = std::make_unique<TornavelLooper> (deviceInputs, loopBufferCount, stereo, engineSettings);
    looper->SetMixerLink (this);
    CreateMixer (deviceInputs, deviceOutputs, numLoopChannels, stereo, true, numBuses);
}

void MainAudio::CreateMixer (int numIn, int numOut, int loopChannels, bool stereoChannels, bool multiBus,
                             int numBusOutputs)
{
    loopMixer = std::make_unique<MixerChannelSet>();
    loopMixer->Build (loopChannels, stereoChannels, multiBus, numBusOutputs);

    if (multiBus)
    {
        busMixer = std::make_unique<MixerChannelSet>();
        busMixer->Build (numBusOutputs, true, false, 0);
    }

    const CallbackDisabler::ScopedDisable hold (audioDevice);
    audioDevice.AddAudioCallbackClient (this);
    mixerInputs = numIn;
    mixerOutputs = numOut;
}

void MainAudio::DestroyLooper()
{
    {
        const CallbackDisabler::ScopedDisable hold (audioDevice);
        audioDevice.RemoveAudioCallbackClient (this);
    }

    loopBuffers.Release();
    looper.reset();
    loopMixer.reset();
    busMixer.reset();
    mixerInputs = mixerOutputs = 0;
}

void MainAudio::Start()
{
    openWaits = false;

    if (loss.IsActive())
    {
        // The tries go on from the tick; the new content shows the loss again.
        audioDevice.Prepare (mixerInputs, mixerOutputs, (uint32_t) maxBlockSize);
        ShowDevice (LossNotice());
        return;
    }

    auto error = audioDevice.Open (mixerInputs, mixerOutputs, (uint32_t) maxBlockSize, false);

    // The server has not answered yet: the opening follows on its answer (a
    // healthy one answers within a few ticks), or a loss once it holds things up.
    openWaits = audioDevice.IsBusy();

    if (openWaits)
        return;

    if (error.isEmpty() && audioDevice.GetDeviceManager().getCurrentAudioDevice() != nullptr)
        return;

    // The framework opens nothing, and reports no error, when it finds no device at all.
    const bool noneFound = error.isEmpty();

    if (noneFound)
        error = noDeviceFoundText.ToString();

    BeginLossOfSavedDevice (0);
    ShowDevice (noneFound ? noDeviceFoundNotice.ToString() : deviceErrorNotice.ToString());

    // The box waits for the user; the tries go on meanwhile.
    if (hostView != nullptr)
        hostView->ShowDeviceError (deviceErrorTitle.ToString(), error);
}

void MainAudio::Stop (int waitMs)
{
    // A stop reported since the last tick is a loss all the same.
    if (audioDevice.TakeLossReport())
        BeginLoss();

    // A device whose server does not answer now stays open: the next opening
    // replaces it, and at quit it is left behind.
    audioDevice.Close (waitMs);
}

void MainAudio::SaveDeviceState()
{
    // During a loss the device that ran is what the tries open, and what the next
    // start should open; when none ran, the saved state stays as it is.
    if (!loss.IsActive())
        audioDevice.SaveState();
    else if (loss.HadRun() && loss.GetTarget() != nullptr)
        audioDevice.StoreState (*loss.GetTarget());
}

void MainAudio::ResetToMainButtons()
{
    if (hostView != nullptr)
        hostView->ResetToMainButtons();
}

void MainAudio::AttachMidiInputs (juce::AudioDeviceManager* manager)
{
    if (midiInputAttacher)
        midiInputAttacher (manager);
}

void MainAudio::PostToLooper (const juce::String& text)
{
    if (looper != nullptr)
        looper->PostTextMessage (text);
}

void MainAudio::ServerAnswersAgain()
{
    // A device that could not be closed while the server did not answer plays on
    // and ends the loss; otherwise the lines no longer say that the server does not
    // answer, and a try follows at once, on the answer just come.
    if (audioDevice.IsRunning())
    {
        EndLoss();
        return;
    }

    if (shownUnanswered)
        ShowDevice (LossNotice());

    loss.TryNow();
    loss.TryWhenDue (NowMs());
}

void MainAudio::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (audioDevice.TakeLossReport())
        BeginLoss();
    else if (loss.IsActive() && audioDevice.IsRunning())
        EndLoss();
    else
        ShowDevice();
}

void MainAudio::GuiTimerTick()
{
    const auto now = NowMs();
    audioDevice.FollowServer();

    if (audioDevice.TakeLateAnswer() && FollowAnswer())
        return;

    // The running device is followed whatever check waits: a check asks a server,
    // which need not be the running device's.
    if (audioDevice.TakeLossReport())
    {
        BeginLoss();
        return;
    }

    const auto blocks = blockWatch.Check (audioDevice.IsRunning(), audioDevice.GetBlockCount(), now);

    if (loss.IsActive())
        FollowLoss (now);
    else if (openWaits)
        FollowWaitingOpen();
    else if (blocks == BlockWatch::Change::stalled)
        BlocksStopped();
    else if (!ShowServerChange (deviceBackNotice.ToString()))
        FollowBlocks();
}

bool MainAudio::FollowAnswer()
{
    if (openWaits)
    {
        Start();
        return true;
    }

    // Without a loss, the lines follow the server as on any tick.
    if (!loss.IsActive())
        return false;

    ServerAnswersAgain();
    return true;
}

void MainAudio::FollowLoss (int64_t now)
{
    // The end of a loss is shown by the device change that a start always sends.
    if (!audioDevice.IsRunning())
        loss.TryWhenDue (now);

    ShowServerChange (LossNotice());
}

void MainAudio::FollowWaitingOpen()
{
    // A server that holds the opening up is shown as a loss, tried once it answers.
    if (audioDevice.ServerDoesNotAnswer())
    {
        openWaits = false;
        BeginUnansweredLoss();
    }
}

bool MainAudio::ShowServerChange (const juce::String& noticeOnAnswer)
{
    // A check that starts or ends to hold things up, or blocks that stop or come
    // back, change what the lines say of the server.
    if (ServerDoesNotAnswer() == shownUnanswered)
        return false;

    ShowDevice (shownUnanswered ? noticeOnAnswer : juce::String());
    return true;
}

void MainAudio::FollowBlocks()
{
    if (!audioDevice.IsRunning() || blockWatch.IsStalled())
        return;

    const int blockSize = audioDevice.GetLastBlockSize();
    const int inputCount = audioDevice.GetLastInputCount();

    if ((blockSize <= 0 || blockSize == shownBlockSize) && (inputCount < 0 || inputCount == shownInputCount))
        return;

    // A notice that comes or goes is posted to the looper, which needs the callback
    // detached; a figure that merely changed is shown in the status line alone.
    if (StandingNotice (blockSize, inputCount) != shownNotice)
        ShowDevice();
    else if (auto* device = audioDevice.GetDeviceManager().getCurrentAudioDevice())
        ShowRunningDeviceStatus (*device);
}

bool MainAudio::ServerDoesNotAnswer() const
{
    // One watch for the lines and the options' selector; it blames only the server
    // of the device that runs, or of the one that is to open.
    return audioDevice.ServerDoesNotAnswer();
}

void MainAudio::BlocksStopped()
{
    SilenceMeters();

    // Presses made while no block runs are not carried out when blocks come back.
    audioDevice.DropQueuedCommandsAtNextBlock();
    auto* device = audioDevice.GetDeviceManager().getCurrentAudioDevice();

    if (!AudioDevice::IsServerDevice (device))
    {
        BeginLoss();
        return;
    }

    // Its server does not answer: the message line says so as well, once.
    if (!shownUnanswered)
        ShowDevice();
}

void MainAudio::BeginLoss()
{
    if (loss.IsActive())
        return;

    auto& manager = audioDevice.GetDeviceManager();
    const auto setup = manager.getAudioDeviceSetup();
    auto name = setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : setup.inputDeviceName;

    if (auto* device = manager.getCurrentAudioDevice())
        name = device->getName();

    loss.Begin (audioDevice.CreateState(), name, sampleRate.load(), NowMs());

    // A device that reported an error or went quiet is closed here. One that stopped
    // itself may still be finishing its stop on its own thread (a JACK device closing
    // after its server went): it is left alone until the first try replaces it.
    if (audioDevice.IsRunning())
        audioDevice.CloseDevice();

    SilenceMeters();
    ShowDevice (deviceStoppedNotice.ToString());
}

void MainAudio::BeginUnansweredLoss()
{
    // The server did not answer before the opening, which was not made; the check
    // goes on by itself, and the tries follow once it returns.
    BeginLossOfSavedDevice (sampleRate.load());
    SilenceMeters();
    ShowDevice (LossNotice());
}

void MainAudio::BeginLossOfSavedDevice (uint32_t rate)
{
    auto savedState = audioDevice.ReadSavedState();
    const auto name = DeviceLoss::NameIn (savedState.get());
    loss.Begin (std::move (savedState), name, rate, NowMs());
}

void MainAudio::EndLoss()
{
    const bool hadRun = loss.HadRun();
    const uint32_t rateBeforeLoss = loss.GetRateBeforeLoss();
    loss.End();

    // The device plays again: what its blocks did while it was lost is past.
    blockWatch = {};
    audioDevice.ForgetServerAlarm();
    auto notice = hadRun ? deviceBackNotice.ToString() : deviceOpenedNotice.ToString();

    if (auto* device = audioDevice.GetDeviceManager().getCurrentAudioDevice())
    {
        const double rate = device->getCurrentSampleRate();

        if (hadRun && ToRate (rate) != rateBeforeLoss)
            notice = backAtRateText.ToString() + " " + KiloHertz (rate) + " " + recordedAtRateText.ToString() + " " +
                     KiloHertz ((double) rateBeforeLoss) + " " + otherSpeedText.ToString();
    }

    ShowDevice (notice);

    // The box of a failed start may still wait for the user, saying what is no longer so.
    if (!hadRun && hostView != nullptr)
        hostView->CloseDeviceError();
}

void MainAudio::SilenceMeters()
{
    for (auto* list : { &inputMeters, &loopChannelMeters, &outputMeters })
        for (auto* meter : *list)
            meter->Silence();
}

juce::String MainAudio::LossNotice() const
{
    return loss.HadRun() ? deviceStoppedNotice.ToString() : deviceErrorNotice.ToString();
}

juce::String MainAudio::LossStatus() const
{
    const auto& name = loss.GetDeviceName();

    if (shownUnanswered)
        return name.isNotEmpty() ? name + "   " + noAnswerStatus.ToString() : noAnswerStatus.ToString();

    if (loss.HadRun())
        return name + "   " + deviceStoppedStatus.ToString();

    return name.isNotEmpty() ? name + "   " + notOpenStatus.ToString() : noDeviceTryingStatus.ToString();
}

void MainAudio::ShowDevice (const juce::String& eventNotice)
{
    // With the callback detached no block runs, so the looper's device values and
    // its text ring may be written from here.
    audioDevice.DetachFromDeviceManager();
    AttachMidiInputs (nullptr);

    const bool lost = loss.IsActive();
    auto* device = lost ? nullptr : audioDevice.GetDeviceManager().getCurrentAudioDevice();
    shownUnanswered = ServerDoesNotAnswer();

    if (device != nullptr)
        ShowRunningDevice (*device, eventNotice);
    else
        ShowNoDevice (lost, eventNotice);

    audioDevice.AttachToDeviceManager();
}

void MainAudio::ShowNoDevice (bool lost, const juce::String& eventNotice)
{
    if (looper != nullptr)
        looper->SetAudioDevice (&audioDevice, 0, 0, 0);

    sampleRate.store (0);

    // While a lost device is tried again, only the loss itself is announced.
    if (hostView != nullptr)
        hostView->SetDeviceStatus (lost ? LossStatus() : noDeviceNotice.ToString());

    if (!lost)
        PostToLooper (noDeviceNotice.ToString());
    else if (shownUnanswered)
        PostToLooper (noAnswerNotice.ToString());
    else if (eventNotice.isNotEmpty())
        PostToLooper (eventNotice);
}

void MainAudio::ShowRunningDevice (juce::AudioIODevice& device, const juce::String& eventNotice)
{
    const double rate = device.getCurrentSampleRate();

    if (looper != nullptr)
        looper->SetAudioDevice (&audioDevice, device.getInputLatencyInSamples(), device.getOutputLatencyInSamples(),
                                ToRate (rate));

    sampleRate.store (ToRate (rate));
    ShowRunningDeviceStatus (device);

    if (shownUnanswered)
        PostToLooper (noAnswerNotice.ToString());
    else
        PostToLooper (shownNotice.isNotEmpty() ? shownNotice : eventNotice);

    AttachMidiInputs (&audioDevice.GetDeviceManager());
}

void MainAudio::ShowRunningDeviceStatus (juce::AudioIODevice& device)
{
    // A device change while the server does not answer (its blocks stay away) does
    // not hide that it does not.
    if (shownUnanswered)
    {
        if (hostView != nullptr)
            hostView->SetDeviceStatus (device.getName() + "   " + noAnswerStatus.ToString());

        return;
    }

    // The blocks that arrive tell the truth when the device's own figures lag
    // behind (a JACK server's buffer size changed at run time).
    const int lastBlockSize = audioDevice.GetLastBlockSize();
    const int lastInputCount = audioDevice.GetLastInputCount();
    shownBlockSize = lastBlockSize > 0 ? lastBlockSize : device.getCurrentBufferSizeSamples();
    shownInputCount = lastInputCount >= 0 ? lastInputCount : device.getActiveInputChannels().countNumberOfSetBits();
    shownNotice = StandingNotice (shownBlockSize, shownInputCount);

    auto status = device.getName() + "   " + rateLabel.ToString() + " " + KiloHertz (device.getCurrentSampleRate()) +
                  "   " + bufferLabel.ToString() + " " + juce::String (shownBlockSize) + "   " +
                  inputLatencyLabel.ToString() + " " + juce::String (device.getInputLatencyInSamples()) + "   " +
                  outputLatencyLabel.ToString() + " " + juce::String (device.getOutputLatencyInSamples());

    if (shownNotice.isNotEmpty())
        status << "   " << shownNotice;

    if (hostView != nullptr)
        hostView->SetDeviceStatus (status);
}

juce::String MainAudio::StandingNotice (int blockSize, int inputCount)
{
    // Larger blocks are played as silence, and without inputs nothing is recorded:
    // say so rather than look alive.
    if (blockSize > maxBlockSize)
        return oversizedBlocksText.ToString() + " " + juce::String (maxBlockSize) + " " +
               oversizedBlocksUnit.ToString();

    if (inputCount == 0)
        return noInputsNotice.ToString();

    return {};
}

//==============================================================================
void MainAudio::AudioCallback (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info)
{
    // Without loop buffers the looper would write its loop channels into the two
    // outputs; that configuration does not exist, so nothing runs.
    if (numSamples <= 0 || numSamples > maxBlockSize || looper == nullptr || !loopBuffers.IsBuilt())
        return;

    loopBuffers.Clear (numSamples);
    float** loopChannels = loopBuffers.GetChannels();
    looper->Process (inputs, loopChannels, numSamples, info);

    const int rate = (int) sampleRate.load();

    for (int i = 0; i < juce::jmin (inputMeters.size(), mixerInputs); ++i)
        inputMeters.getUnchecked (i)->ProcessBlock (inputs[i], numSamples, rate, 1.0f);

    const int channels = juce::jmin (loopMixer->GetNumChannels(), loopBuffers.GetNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        auto* processor = loopMixer->GetChannel (c)->GetMonoToMultipleStereo();

        if (processor == nullptr)
            break;

        const float* channel[] = { loopChannels[c] };
        processor->Process (channel, outputs, numSamples, info);

        if (c < loopChannelMeters.size())
            loopChannelMeters.getUnchecked (c)->ProcessBlock (loopChannels[c], numSamples, rate,
                                                              processor->GetVolumeGain());
    }

    if (busMixer != nullptr && busMixer->GetNumChannels() > 0 && mixerOutputs >= 2)
        if (auto* bus = busMixer->GetChannel (0)->GetStereoToStereo())
            bus->ProcessInPlace (outputs, numSamples);

    for (int i = 0; i < juce::jmin (outputMeters.size(), mixerOutputs); ++i)
        outputMeters.getUnchecked (i)->ProcessBlock (outputs[i], numSamples, rate, 1.0f);

    if (engineSettings.inputThru.load (std::memory_order_relaxed))
        for (int c = 0; c < juce::jmin (mixerInputs, mixerOutputs); ++c)
            juce::FloatVectorOperations::add (outputs[c], inputs[c], numSamples);
}

void MainAudio::DiscardQueuedCommands()
{
    if (looper != nullptr)
        looper->DiscardQueuedCommands();
}

void MainAudio::SetActiveOutputs (int channel, uint32_t outputs)
{
    if (loopMixer == nullptr)
        return;

    if (auto* mixerChannel = loopMixer->GetChannel (channel))
        if (auto* activeOutputs = mixerChannel->GetActiveOutputListener())
            activeOutputs->SetActiveOutputs ((int32_t) outputs);
}

void MainAudio::SetBusToMain (int bus, bool on)
{
    // Bus 0 is the main mix itself: muting it would silence everything.
    if (busMixer == nullptr || bus < 1)
        return;

    if (auto* mixerChannel = busMixer->GetChannel (bus))
        if (auto* mute = mixerChannel->GetMuteListener())
            mute->SetMute (on ? 0 : 1);
}
} // namespace Work
