#include "engine/audio/MainAudio.h"

#include "engine/looper/EngineSettings.h"
#include "engine/looper/TornavelLooper.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto deviceErrorTitle = ScrambleText<39> ("The audio device could not be opened");
constexpr auto deviceErrorNotice = ScrambleText<60> ("No sound: the audio device could not be opened");
constexpr auto noDeviceNotice = ScrambleText<60> ("No audio device is open");
constexpr auto oversizedBlocksNotice = ScrambleText<60> ("Silent: choose an audio buffer of 4096 samples or less");
constexpr auto rateLabel = ScrambleText<20> ("kHz:");
constexpr auto bufferLabel = ScrambleText<20> ("buffer:");
constexpr auto inputLatencyLabel = ScrambleText<20> ("in latency:");
constexpr auto outputLatencyLabel = ScrambleText<20> ("out latency:");

uint32_t ToRate (double rate) { return (uint32_t) juce::jlimit (0.0, 4294967295.0, rate); }
} // namespace

MainAudio::MainAudio (juce::PropertySet* userSettings, juce::ApplicationProperties* settings,
                      const EngineSettings& settingsToRead) :
    engineSettings (settingsToRead),
    audioDevice (userSettings, settings)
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
    const auto error = audioDevice.Open (mixerInputs, mixerOutputs, maxBlockSize, false);

    if (error.isEmpty())
        return;

    if (hostView != nullptr)
        hostView->ShowDeviceError (deviceErrorTitle.ToString(), error);

    PostToLooper (deviceErrorNotice.ToString());
}

void MainAudio::Stop() { audioDevice.Close(); }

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

void MainAudio::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // With the callback detached no block runs, so the looper's device values and
    // its text ring may be written from here.
    audioDevice.DetachFromDeviceManager();
    AttachMidiInputs (nullptr);

    if (auto* device = audioDevice.GetDeviceManager().getCurrentAudioDevice())
    {
        const int inputLatency = device->getInputLatencyInSamples();
        const int outputLatency = device->getOutputLatencyInSamples();
        const int bufferSize = device->getCurrentBufferSizeSamples();
        const double rate = device->getCurrentSampleRate();

        if (looper != nullptr)
            looper->SetAudioDevice (&audioDevice, inputLatency, outputLatency, ToRate (rate));

        sampleRate.store (ToRate (rate));

        auto status = device->getName() + "   " + rateLabel.ToString() + " " + juce::String (rate / 1000.0, 1) + "   " +
                      bufferLabel.ToString() + " " + juce::String (bufferSize) + "   " + inputLatencyLabel.ToString() +
                      " " + juce::String (inputLatency) + "   " + outputLatencyLabel.ToString() + " " +
                      juce::String (outputLatency);

        // Larger blocks are played as silence: say so rather than look alive.
        const bool oversized = bufferSize > maxBlockSize;

        if (oversized)
            status << "   " << oversizedBlocksNotice.ToString();

        if (hostView != nullptr)
            hostView->SetDeviceStatus (status);

        PostToLooper (oversized ? oversizedBlocksNotice.ToString() : juce::String());
        AttachMidiInputs (&audioDevice.GetDeviceManager());
    }
    else
    {
        if (looper != nullptr)
            looper->SetAudioDevice (&audioDevice, 0, 0, 0);

        sampleRate.store (0);

        if (hostView != nullptr)
            hostView->SetDeviceStatus (noDeviceNotice.ToString());

        PostToLooper (noDeviceNotice.ToString());
    }

    audioDevice.AttachToDeviceManager();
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
