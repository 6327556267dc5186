#include "core/NowMs.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/audio/BlockWatch.h"
#include "engine/audio/DeviceLoss.h"
#include "engine/audio/EngineStatics.h"
#include "engine/audio/MainAudio.h"
#include "engine/audio/ServerAnswerWatch.h"
#include "engine/looper/EngineSettings.h"
#include "engine/looper/TornavelLooper.h"
#include "engine/loops/Part.h"
#include "engine/mixer/GainTables.h"
#include "support/DataPoolFixture.h"
#include "support/ManualAudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Work
{
namespace
{
using Testing::ManualAudioDeviceType;
using Testing::ManualDeviceProfile;

/** Records what the host shows. */
struct FakeView : public AudioHostView
{
    void ShowDeviceError (const juce::String& title, const juce::String& message) override
    {
        errors.push_back ({ title, message });
    }

    void CloseDeviceError() override { ++errorsClosed; }
    void SetDeviceStatus (const juce::String& text) override { statuses.push_back (text); }
    void ResetToMainButtons() override { ++resets; }

    std::vector<std::pair<juce::String, juce::String>> errors;
    std::vector<juce::String> statuses;
    int resets = 0, errorsClosed = 0;
};

int64_t fakeNow = 0;

int64_t FakeClock() noexcept { return fakeNow; }

/** A host with a looper (2 inputs, 8 loop channels, 1 bus) on one manual device. */
class MainAudioTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakeNow = 5000000;
        SetClockForTesting (FakeClock);
        ASSERT_TRUE (PanTable::CreateInstance());
        ASSERT_TRUE (VolumeTable::CreateInstance());
        ASSERT_TRUE (BalanceTable::CreateInstance());

        settings.latencyCompensationMs = 0;
        auto type = std::make_unique<ManualAudioDeviceType> (Profiles(), TypeName());
        manualType = type.get();
        host.GetAudioDevice().GetDeviceManager().addAudioDeviceType (std::move (type));
        // No audio server: every check is refused at once (waited for on a loaded machine too).
        host.GetAudioDevice().SetServerCheck ([] { return false; }, Testing::refusalWaitMs);
        host.SetView (&view);
        host.SetMidiInputAttacher ([this] (juce::AudioDeviceManager* m) { attached.push_back (m); });
        host.CreateLooper (2, false, 8, 1);
    }

    void TearDown() override
    {
        host.Stop();
        host.DestroyLooper();
        BalanceTable::DestroyInstance();
        VolumeTable::DestroyInstance();
        PanTable::DestroyInstance();
        SetClockForTesting (nullptr);
    }

    virtual juce::String TypeName() const { return ManualAudioDeviceType::typeName; }

    virtual std::vector<ManualDeviceProfile> Profiles() const
    {
        ManualDeviceProfile profile;
        profile.bufferSize = 480;
        return { profile };
    }

    static void DispatchMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;

        while (auto* t = host.GetLooper()->GetNextTextMessage())
            texts.push_back (t->text);

        return texts;
    }

    /** One block straight into the host, outside any device. */
    void Call (const std::vector<float>& in0, const std::vector<float>& in1, int n)
    {
        out.assign (2, std::vector<float> ((size_t) n, 0.0f));
        const float* ins[] = { in0.data(), in1.data() };
        float* outs[] = { out[0].data(), out[1].data() };
        AudioTimeInfo info;
        info.blockTimeMs = fakeNow;
        info.sampleRate = 48000.0f;
        const ScopedAudioCallbackThread audioThread;
        host.AudioCallback (ins, outs, n, &info);
    }

    /** One device block of 480 samples, 10 ms after the last one. */
    void Pump (float in0, float in1)
    {
        fakeNow += 10;
        ASSERT_TRUE (
            manualType->GetDevice()->Pump (480, { std::vector<float> (480, in0), std::vector<float> (480, in1) }));
    }

    Testing::ScopedDataPool pool { 8u << 20 };
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    EngineSettings settings;
    juce::PropertySet userSettings;
    MainAudio host { &userSettings, settings };
    ManualAudioDeviceType* manualType = nullptr;
    FakeView view;
    std::vector<juce::AudioDeviceManager*> attached;
    std::vector<std::vector<float>> out;
};

TEST_F (MainAudioTests, WithASilentLooperTheOutputsAreExactlyTheInputThru)
{
    std::vector<float> in0 (256), in1 (256);

    for (size_t i = 0; i < in0.size(); ++i)
    {
        in0[i] = 0.001f * (float) i - 0.1f;
        in1[i] = -0.37f + 0.002f * (float) (i % 17);
    }

    Call (in0, in1, 256);
    EXPECT_EQ (out[0], std::vector<float> (256, 0.0f));
    EXPECT_EQ (out[1], std::vector<float> (256, 0.0f));

    settings.inputThru = true;
    Call (in0, in1, 256);
    EXPECT_EQ (out[0], in0);
    EXPECT_EQ (out[1], in1);

    // Empty and oversized blocks reach nothing.
    Call (in0, in1, 0);
    std::vector<float> big (4097, 0.5f);
    Call (big, big, 4097);
    EXPECT_EQ (out[0], std::vector<float> (4097, 0.0f));
}

TEST_F (MainAudioTests, ALoopRecordedFromTheDeviceInputsPlaysThroughTheMixer)
{
    host.Start();
    DispatchMessages();
    ASSERT_EQ (host.GetSampleRate(), 48000u);
    ASSERT_EQ (Texts(), std::vector<std::string> { "" });

    for (int b = 0; b < 10; ++b)
        Pump (0.0f, 0.0f);

    auto* looper = host.GetLooper();
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, (uint32_t) fakeNow, 0));

    for (int b = 0; b < 40; ++b)
        Pump (0.5f, 0.0f);

    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, (uint32_t) fakeNow, 0));

    for (int b = 0; b < 20; ++b)
        Pump (0.5f, 0.0f);

    // Inputs silent now: only the loop sounds, at the centre pan gains.
    const float gL = VolumeTable::GetInstance()[127] * PanTable::GetInstance()[64];
    const float gR = VolumeTable::GetInstance()[127] * PanTable::GetInstance()[64 + 128];
    size_t atLevel = 0, total = 0;

    for (int b = 0; b < 40; ++b)
    {
        Pump (0.0f, 0.0f);
        const auto& left = manualType->GetDevice()->GetOutput (0);
        const auto& right = manualType->GetDevice()->GetOutput (1);

        for (size_t i = 0; i < left.size(); ++i, ++total)
        {
            ASSERT_LE (std::abs (left[i]), 0.5f * gL + 1e-5f);
            ASSERT_NEAR (right[i] * gL, left[i] * gR, 1e-6f);

            if (std::abs (left[i] - 0.5f * gL) < 1e-5f)
                ++atLevel;
        }
    }

    // Everything but the declick ramps at the loop's ends plays the recorded level.
    EXPECT_GT (atLevel, total * 9 / 10);

    // Input thru adds the live input on top.
    settings.inputThru = true;
    Pump (0.25f, -0.25f);
    const auto& left = manualType->GetDevice()->GetOutput (0);
    const auto& right = manualType->GetDevice()->GetOutput (1);
    size_t both = 0;

    for (size_t i = 0; i < left.size(); ++i)
        if (std::abs (left[i] - (0.5f * gL + 0.25f)) < 1e-5f && std::abs (right[i] - (0.5f * gR - 0.25f)) < 1e-5f)
            ++both;

    EXPECT_GT (both, left.size() / 2);
}

TEST_F (MainAudioTests, WhileTheDeviceHoldsTheCallbackOutTheLooperDoesNotRun)
{
    host.Start();
    DispatchMessages();

    while (host.GetLooper()->GetNextSnapshot() != nullptr)
    {
    }

    host.GetAudioDevice().Disable();
    Pump (0.5f, 0.5f);
    Pump (0.5f, 0.5f);
    EXPECT_EQ (host.GetLooper()->GetNextSnapshot(), nullptr);
    EXPECT_EQ (manualType->GetDevice()->GetOutput (0), std::vector<float> (480, 0.0f));

    host.GetAudioDevice().Enable();
    Pump (0.5f, 0.5f);
    EXPECT_NE (host.GetLooper()->GetNextSnapshot(), nullptr);
}

TEST_F (MainAudioTests, MetersAreFedFromInputsLoopChannelsAndOutputs)
{
    LevelMeterState inputs[2], loops[8], outputs[2];

    for (auto& m : inputs)
        host.AddInputMeter (&m);

    for (auto& m : loops)
        host.AddLoopChannelMeter (&m);

    for (auto& m : outputs)
        host.AddOutputMeter (&m);

    settings.inputThru = true;
    Call (std::vector<float> (256, 1.0f), std::vector<float> (256, 0.0f), 256);

    EXPECT_EQ (inputs[0].GetLevelDb(), 0.0f);
    EXPECT_EQ (inputs[1].GetLevelDb(), LevelMeterState::silenceDb);
    EXPECT_EQ (loops[3].GetLevelDb(), LevelMeterState::silenceDb);

    // Output meters see the mix before input thru is added.
    EXPECT_EQ (outputs[0].GetLevelDb(), LevelMeterState::silenceDb);
    EXPECT_EQ (out[0][10], 1.0f);

    host.RemoveInputMeter (&inputs[0]);
    Call (std::vector<float> (256, 1.0f), std::vector<float> (256, 0.0f), 256);
    EXPECT_EQ (inputs[1].GetLevelDb(), 0.0f); // now the first registered meter
}

TEST_F (MainAudioTests, ADeviceChangeUpdatesTheStatusAndTheMidiInputs)
{
    host.Start();
    DispatchMessages();

    ASSERT_FALSE (view.statuses.empty());
    EXPECT_EQ (view.statuses.back(), "Manual device   kHz: 48.0   buffer: 480   in latency: 0   out latency: 0");
    EXPECT_EQ (attached,
               (std::vector<juce::AudioDeviceManager*> { nullptr, &host.GetAudioDevice().GetDeviceManager() }));

    manualType->RemoveDevice ("Manual device");
    DispatchMessages();

    EXPECT_EQ (host.GetSampleRate(), 0u);
    EXPECT_EQ (view.statuses.back(), "No audio device is open");
    EXPECT_EQ (attached.back(), nullptr);
    EXPECT_EQ (Texts().back(), "No audio device is open");
}

class ChangedDeviceTests : public MainAudioTests
{
protected:
    std::vector<ManualDeviceProfile> Profiles() const override
    {
        ManualDeviceProfile profile;
        profile.name = "Interface";
        profile.sampleRate = 44100.0;
        profile.bufferSize = 512;
        profile.inputLatency = 128;
        profile.outputLatency = 256;

        ManualDeviceProfile large;
        large.name = "Large buffers";
        large.bufferSize = 6144;
        return { profile, large };
    }
};

TEST_F (ChangedDeviceTests, TheStatusShowsRateBufferAndLatenciesAndWarnsOfOversizedBlocks)
{
    host.Start();
    DispatchMessages();

    EXPECT_EQ (host.GetSampleRate(), 44100u);
    EXPECT_EQ (view.statuses.back(), "Interface   kHz: 44.1   buffer: 512   in latency: 128   out latency: 256");
    EXPECT_EQ (Texts(), std::vector<std::string> { "" });

    auto setup = host.GetAudioDevice().GetDeviceManager().getAudioDeviceSetup();
    setup.inputDeviceName = setup.outputDeviceName = "Large buffers";
    ASSERT_EQ (host.GetAudioDevice().GetDeviceManager().setAudioDeviceSetup (setup, true), juce::String());
    DispatchMessages();

    const auto notice = std::string ("Silent: choose an audio buffer of 4096 samples or less");
    EXPECT_TRUE (view.statuses.back().endsWith (notice)) << view.statuses.back();
    EXPECT_EQ (Texts().back(), notice);
}

//==============================================================================
/** A widget's command object reduced to one queued REC press, as the transport's
    or a strip's buttons queue them for the next block. */
struct RecPress : public PreAudioCallbackClient
{
    void PreAudioCallback() override
    {
        if (std::exchange (queued, false))
            if (auto* looper = TornavelLooper::GetInstance())
                looper->PostPunchInOut (0, 1, 0, 0, 0);
    }

    void DiscardQueuedCommands() override { queued = false; }

    bool queued = false;
};

const std::string stoppedNotice = "The audio device stopped: recording and playback resume when it is back";
const std::string stoppedStatus = "Manual device   stopped, not running: trying to open it again";
const std::string noAnswerStatus = "Manual device   the audio server does not answer: waiting for it";
const std::string noAnswerNotice = "The audio server does not answer: recording and playback wait for it";
const std::string backNotice = "The audio device is back: recording and playback go on";
const std::string openedNotice = "The audio device is open: recording and playback can start";
const std::string runningStatus = "Manual device   kHz: 48.0   buffer: 480   in latency: 0   out latency: 0";

/** The server that the checks ask, paused and resumed by the test: a check waits
    while it is paused, as a JACK client library waits for a server that does not
    answer. A check still waits for 12 s at most, so that a call that waits for it
    fails the test instead of hanging it. */
class PausableServer
{
public:
    explicit PausableServer (AudioDevice& deviceToCheck) : device (deviceToCheck)
    {
        answers.signal();
        device.SetServerCheck (
            [this]
            {
                checks.fetch_add (1);
                return answers.wait (12000);
            });
    }

    ~PausableServer()
    {
        Resume();
        WaitForTheCheck();
        device.SetServerCheck ([] { return true; });
    }

    void Pause() { answers.reset(); }
    void Resume() { answers.signal(); }

    /** Until the check that waits has returned. */
    void WaitForTheCheck() const
    {
        for (int waited = 0; waited < 15000 && device.IsBusy(); ++waited)
            juce::Thread::sleep (1);
    }

    int GetChecks() const { return checks.load(); }

private:
    AudioDevice& device;
    juce::WaitableEvent answers { true };
    std::atomic<int> checks { 0 };
};

/** A host on a device that goes away and comes back, with meters on every strip;
    every output sample played is kept. Time goes on in device blocks of 10 ms,
    with the main view's tick after each. */
class LostDeviceTests : public MainAudioTests
{
protected:
    void SetUp() override
    {
        MainAudioTests::SetUp();
        host.GetAudioDevice().AddPreAudioCallbackClient (&recPress);

        for (auto& m : inputMeters)
        {
            host.AddInputMeter (&m);
            meters.push_back (&m);
        }

        for (auto& m : loopMeters)
        {
            host.AddLoopChannelMeter (&m);
            meters.push_back (&m);
        }

        for (auto& m : outputMeters)
        {
            host.AddOutputMeter (&m);
            meters.push_back (&m);
        }
    }

    void TearDown() override
    {
        host.Stop();
        host.GetAudioDevice().RemovePreAudioCallbackClient (&recPress);
        MainAudioTests::TearDown();
    }

    /** One block of 480 samples; input 0 plays a ramp that does not repeat within a loop. */
    void PumpBlock (bool inputOn)
    {
        std::vector<float> in0 (480, 0.0f);

        if (inputOn)
            for (auto& x : in0)
                x = 0.001f * (float) (rampIndex++ % 997) - 0.4f;

        fakeNow += 10;
        auto* device = manualType->GetDevice();
        ASSERT_NE (device, nullptr);
        ASSERT_TRUE (device->Pump (480, { in0, std::vector<float> (480, 0.0f) }));
        played.insert (played.end(), device->GetOutput (0).begin(), device->GetOutput (0).end());
    }

    void StartDevice()
    {
        host.Start();
        DispatchMessages();
        Texts();
    }

    /** A main loop of 40 blocks, then 100 blocks of its playback (two and a half turns). */
    void RecordLoop()
    {
        for (int b = 0; b < 10; ++b)
            PumpBlock (false);

        ASSERT_TRUE (host.GetLooper()->PostPunchInOut (0, 1, 0, (uint32_t) fakeNow, 0));

        for (int b = 0; b < 40; ++b)
            PumpBlock (true);

        ASSERT_TRUE (host.GetLooper()->PostPunchInOut (0, 1, 0, (uint32_t) fakeNow, 0));

        for (int b = 0; b < 100; ++b)
            PumpBlock (false);

        ASSERT_TRUE (host.GetLooper()->IsPlaying());
        Texts();
        partLength = host.GetLooper()->GetCurrentPart().GetPartLength();
        ASSERT_GT (partLength, 0u);
        ASSERT_LT (partLength, 100u * 480u / 2u);
    }

    /** Every sample played from `from` on is the one of a part length before, and most sound. */
    void ExpectTheLoopPlaysOnIdentically (size_t from)
    {
        ASSERT_GT (played.size(), from);
        size_t sounding = 0;

        for (size_t i = from; i < played.size(); ++i)
        {
            ASSERT_EQ (played[i], played[i - partLength]) << "sample " << i - from;
            sounding += played[i] != 0.0f ? 1 : 0;
        }

        EXPECT_GT (sounding, (played.size() - from) / 2);
    }

    /** ms of time in steps of 10 ms, a block in each while the device plays (unless
        it went quiet), then a tick; returns the devices made meanwhile (the tries). */
    int RunFor (int64_t ms, bool blocksArrive = true)
    {
        const int madeBefore = manualType->GetDevicesMade();

        for (int64_t t = 0; t < ms; t += 10)
        {
            const int made = manualType->GetDevicesMade();
            auto* device = manualType->GetDevice();

            if (blocksArrive && device != nullptr && device->isPlaying())
                PumpBlock (false);
            else
                fakeNow += 10;

            const auto from = juce::Time::getMillisecondCounterHiRes();
            host.GuiTimerTick();
            longestTickMs = std::max (longestTickMs, juce::Time::getMillisecondCounterHiRes() - from);

            // A try sends a device change, which ends the loss when the device runs.
            if (manualType->GetDevicesMade() != made)
                DispatchMessages();
        }

        return manualType->GetDevicesMade() - madeBefore;
    }

    /** The options ask the paused server for a device: later than right after the
        last answer, which holds for a moment, and, for a device of that server,
        once its blocks have stayed away (blocks that arrive answer for it). */
    void AskThePausedServer (PausableServer& server)
    {
        juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 50);
        server.Pause();
        fakeNow += ServerAnswerWatch::shortestGapMs;
        ASSERT_FALSE (host.GetAudioDevice().ServerAnswers (0));
    }

    void SetAvailable (bool available)
    {
        ManualDeviceProfile profile = Profiles().front();
        profile.failOnOpen = !available;
        profile.sampleRate = rateOnReturn;
        manualType->SetProfile (profile);
    }

    /** What a content rebuild does to the host (a setting changed in the options). */
    void RebuildContent()
    {
        host.Stop();
        host.DestroyLooper();
        host.CreateLooper (2, false, 8, 1);
        host.Start();
    }

    bool EveryMeterIsSilent() const
    {
        for (auto* m : meters)
            if (m->GetLevelDb() != LevelMeterState::silenceDb || m->GetPeakDb() != LevelMeterState::silenceDb)
                return false;

        return true;
    }

    RecPress recPress;
    LevelMeterState inputMeters[2], loopMeters[8], outputMeters[2];
    std::vector<const LevelMeterState*> meters;
    std::vector<float> played;
    uint32_t rampIndex = 0, partLength = 0;
    double rateOnReturn = 48000.0;
    double longestTickMs = 0.0; ///< real time, of every tick RunFor made
};

/** How long a call on the message thread may take at most while a server does
    not answer: the short wait for a check, and room for a loaded machine. */
constexpr double fewMs = AudioDevice::checkWaitMs + 40.0;

/** Real time that a call takes. */
template <typename Call>
double MsTakenBy (Call&& call)
{
    const auto from = juce::Time::getMillisecondCounterHiRes();
    call();
    return juce::Time::getMillisecondCounterHiRes() - from;
}

//==============================================================================
enum class Away
{
    stopReported,      ///< the device closes itself from another thread (a JACK server that went)
    errorReported,     ///< the device reports an error
    stopWhileDetached, ///< the stop is reported while the callback is out for a device change
    stopThenRebuild,   ///< a content rebuild comes before the tick that would notice the stop
    rebuildDuringLoss, ///< a setting changed in the options while the device is lost
    silentStop,        ///< the device stops without any report and claims to run
    pause              ///< no block for a while from a type that reports its own stops
};

struct AwayCase
{
    const char* name;
    Away away;
    bool noticedAtOnce; ///< on the next tick; else once no block came for BlockWatch::stallMs
    bool lost;          ///< closed and tried again; else left open and waited for
    bool rebuilt;       ///< the content (and so the looper) is built again meanwhile
};

void PrintTo (const AwayCase& c, std::ostream* os)
{
    *os << std::boolalpha << c.name << " (noticed at once " << c.noticedAtOnce << ", lost " << c.lost << ", rebuilt "
        << c.rebuilt << ")";
}

const AwayCase awayCases[] = {
    { "stopReported", Away::stopReported, true, true, false },
    { "errorReported", Away::errorReported, true, true, false },
    { "stopWhileDetached", Away::stopWhileDetached, true, true, false },
    { "stopThenRebuild", Away::stopThenRebuild, true, true, true },
    { "rebuildDuringLoss", Away::rebuildDuringLoss, true, true, true },
    { "silentStop", Away::silentStop, false, true, false },
    { "pause", Away::pause, false, false, false },
};

class DeviceAwayTests : public LostDeviceTests, public ::testing::WithParamInterface<AwayCase>
{
protected:
    juce::String TypeName() const override
    {
        return GetParam().away == Away::pause ? "JACK" : ManualAudioDeviceType::typeName;
    }

    /** The device claims to run but no block comes. */
    bool WentQuiet() const { return GetParam().away == Away::silentStop || GetParam().away == Away::pause; }

    void GoAway()
    {
        auto* device = manualType->GetDevice();
        auto& audioDevice = host.GetAudioDevice();

        switch (GetParam().away)
        {
            case Away::stopReported:
            case Away::stopThenRebuild:
            case Away::rebuildDuringLoss:
                device->SimulateShutdown();
                break;
            case Away::errorReported:
                device->SimulateError ("The device reports an error");
                break;
            case Away::stopWhileDetached:
                audioDevice.DetachFromDeviceManager();
                device->SimulateShutdown();
                audioDevice.AttachToDeviceManager();
                break;
            case Away::silentStop:
            case Away::pause:
                break;
        }

        if (GetParam().away == Away::stopThenRebuild)
            RebuildContent();

        RunFor (10, !WentQuiet());

        if (GetParam().away == Away::rebuildDuringLoss)
            RebuildContent();
    }
};

TEST_P (DeviceAwayTests, TheDeviceIsShownAwayTriedQuietlyAndTheLoopsPlayOnWhenItIsBack)
{
    const auto& c = GetParam();
    StartDevice();

    // The options, and so a rebuild, come only while the part holds no loop.
    if (!c.rebuilt)
    {
        RecordLoop();
        RunFor (100);
        ASSERT_GT (loopMeters[0].GetLevelDb(), LevelMeterState::silenceDb);
    }

    if (c.lost)
        SetAvailable (false);

    GoAway();
    EXPECT_EQ (host.IsDeviceLost(), c.lost && c.noticedAtOnce);

    RunFor (BlockWatch::stallMs, !WentQuiet());
    EXPECT_EQ (host.IsDeviceLost(), c.lost);
    EXPECT_TRUE (EveryMeterIsSilent());
    EXPECT_TRUE (view.errors.empty());
    EXPECT_EQ (view.statuses.back(), juce::String (c.lost ? stoppedStatus : noAnswerStatus));
    EXPECT_EQ (Texts(), std::vector<std::string> { c.lost ? stoppedNotice : noAnswerNotice });

    // A lost device is tried every two seconds, without a word; a paused one is left alone.
    EXPECT_EQ (RunFor (2 * DeviceLoss::retryIntervalMs, !WentQuiet()), c.lost ? 2 : 0);
    EXPECT_TRUE (Texts().empty());
    EXPECT_TRUE (view.errors.empty());
    EXPECT_TRUE (EveryMeterIsSilent());

    if (c.lost)
    {
        SetAvailable (true);
        EXPECT_EQ (RunFor (DeviceLoss::retryIntervalMs), 1);
        EXPECT_FALSE (host.IsDeviceLost());
        EXPECT_EQ (Texts(), std::vector<std::string> { backNotice });
    }
    else
    {
        ASSERT_NE (manualType->GetDevice(), nullptr);
        EXPECT_TRUE (manualType->GetDevice()->isPlaying());
    }

    size_t from = played.size();
    RunFor (600);
    EXPECT_EQ (view.statuses.back(), juce::String (runningStatus));
    ASSERT_NE (manualType->GetDevice(), nullptr);
    EXPECT_EQ (manualType->GetDevice()->GetNumActiveInputs(), 2);
    EXPECT_EQ (manualType->GetDevice()->GetNumActiveOutputs(), 2);

    // After a rebuild a new loop is recorded on the device that came back.
    if (c.rebuilt)
    {
        RecordLoop();
        from = played.size();
        RunFor (600);
    }

    ExpectTheLoopPlaysOnIdentically (from);
    EXPECT_FALSE (EveryMeterIsSilent());
}

INSTANTIATE_TEST_SUITE_P (Ways, DeviceAwayTests, ::testing::ValuesIn (awayCases),
                          [] (const auto& info) { return std::string (info.param.name); });

/** The options' check waits on a server that does not answer while the device
    runs: only a device of that server (the pause case) is shown waiting for it;
    any other is followed as always, and its stop is handled at the next tick. */
class AwayWhileACheckWaitsTests : public DeviceAwayTests
{
};

std::vector<AwayCase> CasesWithoutRebuild()
{
    std::vector<AwayCase> cases;

    for (const auto& c : awayCases)
        if (!c.rebuilt)
            cases.push_back (c);

    return cases;
}

TEST_P (AwayWhileACheckWaitsTests, OnlyTheRunningDevicesOwnServerIsBlamedAndItsStopIsHandledAtOnce)
{
    const auto& c = GetParam();
    const bool ownServer = c.away == Away::pause;
    StartDevice();
    RunFor (100);

    PausableServer server (host.GetAudioDevice());
    AskThePausedServer (server);

    RunFor (100, !ownServer);
    EXPECT_EQ (view.statuses.back(), juce::String (ownServer ? noAnswerStatus : runningStatus));
    EXPECT_EQ (Texts(), ownServer ? std::vector<std::string> { noAnswerNotice } : std::vector<std::string>());

    if (c.lost)
        SetAvailable (false);

    GoAway();
    RunFor (c.noticedAtOnce ? 10 : BlockWatch::stallMs, !WentQuiet());
    ASSERT_TRUE (host.GetAudioDevice().IsBusy());
    EXPECT_EQ (host.IsDeviceLost(), c.lost);
    EXPECT_EQ (view.statuses.back(), juce::String (c.lost ? stoppedStatus : noAnswerStatus));
    EXPECT_EQ (Texts(), c.lost ? std::vector<std::string> { stoppedNotice } : std::vector<std::string>());
    EXPECT_TRUE (EveryMeterIsSilent());

    // The server answers again: a lost device is tried at once, a paused one plays on.
    SetAvailable (true);
    server.Resume();
    server.WaitForTheCheck();
    RunFor (ServerAnswerWatch::settleMs + 50);
    EXPECT_FALSE (host.IsDeviceLost());
    EXPECT_EQ (view.statuses.back(), juce::String (runningStatus));
    EXPECT_EQ (Texts(), std::vector<std::string> { backNotice });
}

INSTANTIATE_TEST_SUITE_P (Ways, AwayWhileACheckWaitsTests, ::testing::ValuesIn (CasesWithoutRebuild()),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
/** A device of an audio server (JACK) whose server is paused and resumed. */
class ServerDeviceTests : public LostDeviceTests
{
protected:
    juce::String TypeName() const override { return "JACK"; }
};

TEST_F (ServerDeviceTests, TheStatusAndMessageLinesSayAtOnceWhetherTheServerAnswersThroughPausesAndResumes)
{
    PausableServer server (host.GetAudioDevice());
    const auto optionsCheck = [&] { AskThePausedServer (server); };
    const auto resume = [&]
    {
        server.Resume();
        server.WaitForTheCheck();
    };

    struct Step
    {
        const char* name;
        std::function<void()> before;
        bool blocks;
        int64_t ms;
        std::string status;
        std::vector<std::string> texts; ///< posted to the message line during the step
    };

    const std::vector<std::string> nothing;
    const std::vector<std::string> noAnswer { noAnswerNotice }, back { backNotice };
    const auto none = [] {};
    const Step steps[] = {
        { "a block late by four periods", none, false, 40, runningStatus, nothing },
        { "played on", none, true, 300, runningStatus, nothing },
        { "paused for 50 ms", none, false, 50, noAnswerStatus, noAnswer },
        { "paused past the block watch's stall", none, false, BlockWatch::stallMs, noAnswerStatus, nothing },
        { "resumed for 100 ms: no blink", none, true, 100, noAnswerStatus, nothing },
        { "resumed", none, true, 200, runningStatus, back },
        { "paused again", none, false, 60, noAnswerStatus, noAnswer },
        { "the options' check waits as well", optionsCheck, false, 100, noAnswerStatus, nothing },
        { "resumed with the check", resume, true, 300, runningStatus, back },
        { "paused with the options' check at once", optionsCheck, false, 20, noAnswerStatus, noAnswer },
        { "still paused", none, false, BlockWatch::stallMs, noAnswerStatus, nothing },
        { "resumed at last", resume, true, 300, runningStatus, back },
    };

    StartDevice();
    RunFor (100);
    ASSERT_EQ (view.statuses.back(), juce::String (runningStatus));

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.before();
        RunFor (step.ms, step.blocks);
        EXPECT_EQ (view.statuses.back(), juce::String (step.status));
        EXPECT_EQ (Texts(), step.texts);
        EXPECT_FALSE (host.IsDeviceLost());
    }
}

TEST_F (ServerDeviceTests, AServerThatHasEndedCostsTheTicksNothingAndIsOpenedAgainWhenItIsBack)
{
    // The server refuses every check at once, as a JACK server that is not there.
    std::atomic<int> checks { 0 };
    host.GetAudioDevice().SetServerCheck (
        [&checks]
        {
            checks.fetch_add (1);
            return false;
        });

    StartDevice();
    RecordLoop();

    // The server ends: its device closes itself, and the type no longer lists it.
    auto profile = Profiles().front();
    profile.listed = false;
    manualType->SetProfile (profile);
    manualType->GetDevice()->SimulateShutdown();
    longestTickMs = 0.0;
    EXPECT_EQ (RunFor (3 * DeviceLoss::retryIntervalMs), 0);
    ASSERT_TRUE (host.IsDeviceLost());
    EXPECT_LT (longestTickMs, fewMs);
    EXPECT_EQ (view.statuses.back(), juce::String (stoppedStatus));
    EXPECT_EQ (Texts(), std::vector<std::string> { stoppedNotice });

    // Each try asks the server, unless an answer of a moment ago still holds.
    const int checksBefore = checks.load();
    juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 50);
    RunFor (DeviceLoss::retryIntervalMs);
    EXPECT_GT (checks.load(), checksBefore);
    EXPECT_LT (longestTickMs, fewMs);

    // The server is started again: its device is opened by the next try, and the
    // loops play on.
    profile.listed = true;
    manualType->SetProfile (profile);
    EXPECT_EQ (RunFor (DeviceLoss::retryIntervalMs), 1);
    EXPECT_FALSE (host.IsDeviceLost());
    EXPECT_EQ (Texts(), std::vector<std::string> { backNotice });
    const size_t from = played.size();
    RunFor (600);
    ExpectTheLoopPlaysOnIdentically (from);
    EXPECT_LT (longestTickMs, fewMs);
}

TEST_F (ServerDeviceTests, APausedServerNeverHoldsTheTicksTheCallsFollowOnItsAnswer)
{
    PausableServer server (host.GetAudioDevice());
    auto& device = host.GetAudioDevice();

    // A start during a pause: nothing is said until the check has waited longer
    // than a healthy server takes, then the lines say that the server does not answer.
    server.Pause();
    EXPECT_LT (MsTakenBy ([&] { host.Start(); }), fewMs);
    ASSERT_TRUE (device.IsBusy());
    RunFor (ServerAnswerWatch::slowCheckMs - 20);
    EXPECT_TRUE (view.statuses.empty());
    EXPECT_TRUE (Texts().empty());
    RunFor (40);
    EXPECT_EQ (view.statuses.back(), juce::String ("the audio server does not answer: waiting for it"));
    EXPECT_EQ (Texts(), std::vector<std::string> { noAnswerNotice });
    EXPECT_TRUE (view.errors.empty());
    EXPECT_EQ (manualType->GetDevicesMade(), 0);

    // The tries wait for the check rather than start another one.
    RunFor (2 * DeviceLoss::retryIntervalMs);
    EXPECT_EQ (server.GetChecks(), 1);
    EXPECT_LT (longestTickMs, fewMs);

    // The answer comes: the opening is made on the next tick.
    server.Resume();
    server.WaitForTheCheck();
    EXPECT_GT (RunFor (10), 0);
    EXPECT_FALSE (host.IsDeviceLost());
    RunFor (ServerAnswerWatch::settleMs + 50);
    EXPECT_EQ (view.statuses.back(), juce::String (runningStatus));

    // Paused while playing (later than the last answer holds): a content rebuild
    // leaves the device open and waits for the answer, which the opening then follows.
    juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 50);
    server.Pause();
    RunFor (100, false);
    EXPECT_LT (MsTakenBy ([&] { RebuildContent(); }), fewMs);
    ASSERT_TRUE (device.IsBusy());
    ASSERT_NE (device.GetDeviceManager().getCurrentAudioDevice(), nullptr);
    const int made = manualType->GetDevicesMade();
    RunFor (DeviceLoss::retryIntervalMs, false);
    EXPECT_EQ (manualType->GetDevicesMade(), made);
    EXPECT_EQ (view.statuses.back(), juce::String (noAnswerStatus));

    server.Resume();
    server.WaitForTheCheck();
    RunFor (ServerAnswerWatch::settleMs + 50);
    EXPECT_FALSE (host.IsDeviceLost());
    EXPECT_EQ (view.statuses.back(), juce::String (runningStatus));
    ASSERT_NE (manualType->GetDevice(), nullptr);
    EXPECT_TRUE (manualType->GetDevice()->isPlaying());

    // Paused at quit: the closing is not made, and the device is left open.
    juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 50);
    server.Pause();
    RunFor (100, false);
    EXPECT_LT (MsTakenBy ([&] { host.Stop(); }), fewMs);
    EXPECT_NE (device.GetDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_LT (longestTickMs, fewMs);
}

//==============================================================================
struct LateAnswerCase
{
    const char* name;
    int msAfterTheAnswer; ///< between the late check's return and the next tick
    bool pausedAgain;     ///< the server is paused again meanwhile
    bool opensAtOnce;     ///< the tick opens the device without another check
};

void PrintTo (const LateAnswerCase& c, std::ostream* os) { *os << c.name; }

const LateAnswerCase lateAnswerCases[] = {
    { "the next tick at once", 0, false, true },
    { "paused again, the next tick 300 ms later", 300, true, false },
};

class LateAnswerTests : public LostDeviceTests, public ::testing::WithParamInterface<LateAnswerCase>
{
};

TEST_P (LateAnswerTests, TheOpeningFollowsOnTheTickAfterTheAnswerAndOnlyAFreshAnswerSkipsTheCheck)
{
    const auto& c = GetParam();
    PausableServer server (host.GetAudioDevice());
    server.Pause();
    const auto startFrom = juce::Time::getMillisecondCounterHiRes();
    host.Start();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - startFrom, AudioDevice::checkWaitMs + 40.0);
    ASSERT_TRUE (host.GetAudioDevice().IsBusy());
    const int made = manualType->GetDevicesMade();

    server.Resume();
    server.WaitForTheCheck();

    if (c.pausedAgain)
        server.Pause();

    juce::Thread::sleep (c.msAfterTheAnswer);
    const int checks = server.GetChecks();
    const auto from = juce::Time::getMillisecondCounterHiRes();
    host.GuiTimerTick();

    // Never longer than the short wait for a check.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - from, AudioDevice::checkWaitMs + 40.0);
    EXPECT_EQ (server.GetChecks() - checks, c.opensAtOnce ? 0 : 1);
    EXPECT_EQ (manualType->GetDevicesMade() > made, c.opensAtOnce);
    EXPECT_EQ (host.GetAudioDevice().IsBusy(), !c.opensAtOnce);

    // A start that waited for a healthy server's answer shows no loss and no error.
    EXPECT_FALSE (host.IsDeviceLost());
    EXPECT_TRUE (view.errors.empty());
}

INSTANTIATE_TEST_SUITE_P (Ticks, LateAnswerTests, ::testing::ValuesIn (lateAnswerCases),
                          [] (const auto& info)
                          { return std::string (info.param.pausedAgain ? "pausedAgain" : "atOnce"); });

//==============================================================================
enum class Press
{
    key,   ///< queued straight into the looper, as the main view's keys do
    button ///< queued in a widget's command object for the next block
};

struct PressCase
{
    const char* name;
    Press press;
    Away away; ///< stopReported or pause
};

void PrintTo (const PressCase& c, std::ostream* os)
{
    *os << c.name << " (" << (c.press == Press::key ? "key" : "button") << ", "
        << (c.away == Away::pause ? "pause" : "stop reported") << ")";
}

const PressCase pressCases[] = {
    { "keyWhileLost", Press::key, Away::stopReported },
    { "buttonWhileLost", Press::button, Away::stopReported },
    { "keyWhilePaused", Press::key, Away::pause },
    { "buttonWhilePaused", Press::button, Away::pause },
};

class PressWhileAwayTests : public LostDeviceTests, public ::testing::WithParamInterface<PressCase>
{
protected:
    juce::String TypeName() const override
    {
        return GetParam().away == Away::pause ? "JACK" : ManualAudioDeviceType::typeName;
    }
};

TEST_P (PressWhileAwayTests, APressMadeWhileNoBlockRunsIsDroppedNotCarriedOutLate)
{
    const auto& c = GetParam();
    StartDevice();
    RecordLoop();

    if (c.away == Away::stopReported)
        manualType->GetDevice()->SimulateShutdown();

    RunFor (BlockWatch::stallMs + 10, c.away != Away::pause);
    ASSERT_EQ (view.statuses.back(), juce::String (c.away == Away::pause ? noAnswerStatus : stoppedStatus));

    if (c.press == Press::key)
        ASSERT_TRUE (host.GetLooper()->PostPunchInOut (0, 1, 0, (uint32_t) fakeNow, 0));
    else
        recPress.queued = true;

    RunFor (DeviceLoss::retryIntervalMs);
    RunFor (100);
    ASSERT_NE (manualType->GetDevice(), nullptr);
    ASSERT_TRUE (manualType->GetDevice()->isPlaying());
    EXPECT_FALSE (host.GetLooper()->GetCurrentPart().GetRecordingTable().IsRecording());

    // A press while the device runs is carried out as always.
    recPress.queued = true;
    RunFor (20);
    EXPECT_TRUE (host.GetLooper()->GetCurrentPart().GetRecordingTable().IsRecording());
}

INSTANTIATE_TEST_SUITE_P (Presses, PressWhileAwayTests, ::testing::ValuesIn (pressCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LostDeviceTests, ADeviceBackAtAnotherRateSaysSo)
{
    StartDevice();
    RecordLoop();
    manualType->GetDevice()->SimulateShutdown();
    RunFor (10);
    rateOnReturn = 44100.0;
    SetAvailable (true);
    EXPECT_EQ (RunFor (DeviceLoss::retryIntervalMs), 1);

    EXPECT_EQ (host.GetSampleRate(), 44100u);
    EXPECT_EQ (Texts().back(), "The audio device is back at 44.1 kHz; the loops were recorded at 48.0 kHz and play "
                               "at another speed");
}

//==============================================================================
struct ChoiceCase
{
    const char* name;
    bool choiceOpens; ///< the device chosen in the options opens
};

void PrintTo (const ChoiceCase& c, std::ostream* os)
{
    *os << std::boolalpha << c.name << " (opens " << c.choiceOpens << ")";
}

class DeviceChoiceDuringLossTests : public LostDeviceTests, public ::testing::WithParamInterface<ChoiceCase>
{
protected:
    std::vector<ManualDeviceProfile> Profiles() const override
    {
        auto profiles = LostDeviceTests::Profiles();
        ManualDeviceProfile other;
        other.name = "Other";
        other.bufferSize = 480;
        other.failOnOpen = !GetParam().choiceOpens;
        profiles.push_back (other);
        return profiles;
    }
};

TEST_P (DeviceChoiceDuringLossTests, ADeviceThatOpensEndsTheLossOneThatFailsIsNotPutAsideByTheTries)
{
    StartDevice();
    manualType->GetDevice()->SimulateShutdown();
    RunFor (10);
    ASSERT_TRUE (host.IsDeviceLost());
    Texts();

    // The lost device is not there while the user chooses another, as the options'
    // device selector does.
    ManualDeviceProfile gone = Profiles().front();
    gone.listed = false;
    manualType->SetProfile (gone);

    auto& manager = host.GetAudioDevice().GetDeviceManager();
    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = "Other";
    const auto error = manager.setAudioDeviceSetup (setup, true);
    DispatchMessages();

    if (GetParam().choiceOpens)
    {
        EXPECT_EQ (error, juce::String());
        EXPECT_FALSE (host.IsDeviceLost());
        EXPECT_EQ (Texts(), std::vector<std::string> { backNotice });
        EXPECT_EQ (RunFor (3 * DeviceLoss::retryIntervalMs), 0);
        EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "Other");
        return;
    }

    // The selector reports its failure itself; the host adds no box and no notice,
    // and its tries leave the device manager, and so what the selector shows, alone
    // while the lost device is away.
    EXPECT_NE (error, juce::String());
    EXPECT_TRUE (host.IsDeviceLost());
    EXPECT_TRUE (view.errors.empty());

    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;

    manager.addChangeListener (&counter);
    EXPECT_EQ (RunFor (3 * DeviceLoss::retryIntervalMs), 0);
    DispatchMessages();
    manager.removeChangeListener (&counter);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (Texts().empty());

    // Once it is there again it is opened.
    gone.listed = true;
    manualType->SetProfile (gone);
    EXPECT_EQ (RunFor (DeviceLoss::retryIntervalMs), 1);
    EXPECT_FALSE (host.IsDeviceLost());
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), "Manual device");
}

const ChoiceCase choiceCases[] = { { "opens", true }, { "fails", false } };

INSTANTIATE_TEST_SUITE_P (Choices, DeviceChoiceDuringLossTests, ::testing::ValuesIn (choiceCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct StartCase
{
    const char* name;
    bool saved;      ///< a device state is saved in the settings (else none, and no device at all)
    std::string box; ///< the error box's text
    std::string notice;
    juce::String status;
    int triesWhileAway; ///< devices asked for in four seconds while the device is not there
};

void PrintTo (const StartCase& c, std::ostream* os)
{
    *os << std::boolalpha << c.name << " (saved " << c.saved << ", box \"" << c.box << "\", notice \"" << c.notice
        << "\", status \"" << c.status << "\", tries while away " << c.triesWhileAway << ")";
}

const StartCase startCases[] = {
    { "savedDeviceFails", true, ManualDeviceProfile().openError.toStdString(),
      "No sound: the audio device could not be opened", "Manual device   not open: trying to open it again", 2 },
    { "noDeviceAtAll", false, "No audio device was found.", "No audio device: nothing is recorded or played",
      "No audio device is open: trying again", 0 },
};

class NoDeviceAtStartTests : public LostDeviceTests, public ::testing::WithParamInterface<StartCase>
{
protected:
    std::vector<ManualDeviceProfile> Profiles() const override
    {
        if (!GetParam().saved)
            return {};

        ManualDeviceProfile profile;
        profile.bufferSize = 480;
        profile.failOnOpen = true;
        return { profile };
    }
};

TEST_P (NoDeviceAtStartTests, TheStartFailureIsShownOnceThenTriedQuietlyUntilADeviceAppears)
{
    const auto& c = GetParam();

    if (c.saved)
    {
        const auto state = juce::parseXML (R"(<DEVICESETUP deviceType="Manual" audioOutputDeviceName="Manual device")"
                                           R"( audioInputDeviceName="Manual device"/>)");
        userSettings.setValue (AudioDevice::GetDeviceStateKey(), state.get());
    }

    host.Start();
    DispatchMessages();
    ASSERT_EQ (view.errors.size(), 1u);
    EXPECT_EQ (view.errors[0].second.toStdString(), c.box);
    EXPECT_EQ (Texts(), std::vector<std::string> { c.notice });
    EXPECT_EQ (view.statuses.back(), c.status);
    EXPECT_TRUE (host.IsDeviceLost());

    EXPECT_EQ (RunFor (2 * DeviceLoss::retryIntervalMs), c.triesWhileAway);
    EXPECT_EQ (view.errors.size(), 1u);
    EXPECT_TRUE (Texts().empty());
    EXPECT_EQ (view.errorsClosed, 0);

    // The device appears (a server started, a card plugged in): open within one try,
    // with both inputs and both outputs.
    ManualDeviceProfile profile;
    profile.bufferSize = 480;
    manualType->SetProfile (profile);
    RunFor (DeviceLoss::retryIntervalMs);
    EXPECT_FALSE (host.IsDeviceLost());
    EXPECT_EQ (Texts(), std::vector<std::string> { openedNotice });
    EXPECT_EQ (view.statuses.back(), juce::String (runningStatus));
    // The box that said there was none, if still up, goes.
    EXPECT_EQ (view.errorsClosed, 1);
    ASSERT_NE (manualType->GetDevice(), nullptr);
    EXPECT_EQ (manualType->GetDevice()->GetNumActiveInputs(), 2);
    EXPECT_EQ (manualType->GetDevice()->GetNumActiveOutputs(), 2);

    RecordLoop();
    const size_t from = played.size();
    RunFor (600);
    ExpectTheLoopPlaysOnIdentically (from);
}

INSTANTIATE_TEST_SUITE_P (Starts, NoDeviceAtStartTests, ::testing::ValuesIn (startCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LostDeviceTests, OversizedBlocksAtRunTimeAreShownWhileTheyLastAndPressesMeanwhileDropped)
{
    host.Start();
    DispatchMessages();
    Texts();

    PumpBlock (false);
    host.GuiTimerTick();
    const auto statusCount = view.statuses.size();
    EXPECT_TRUE (Texts().empty());

    // Another size that still plays: the status line follows, the message line is left alone.
    fakeNow += 10;
    ASSERT_TRUE (manualType->GetDevice()->Pump (512));
    host.GuiTimerTick();
    host.GuiTimerTick();
    EXPECT_EQ (view.statuses.back(),
               juce::String ("Manual device   kHz: 48.0   buffer: 512   in latency: 0   out latency: 0"));
    EXPECT_EQ (view.statuses.size(), statusCount + 1);
    EXPECT_TRUE (Texts().empty());

    const auto notice = std::string ("Silent: choose an audio buffer of 4096 samples or less");
    fakeNow += 10;
    ASSERT_TRUE (manualType->GetDevice()->Pump (8192));
    recPress.queued = true;
    host.GuiTimerTick();
    EXPECT_EQ (view.statuses.back(),
               juce::String ("Manual device   kHz: 48.0   buffer: 8192   in latency: 0   out latency: 0   " + notice));
    EXPECT_EQ (Texts(), std::vector<std::string> { notice });

    // Back to 480: the press made meanwhile is dropped and the notice goes.
    PumpBlock (false);
    host.GuiTimerTick();
    EXPECT_EQ (view.statuses.back(), juce::String (runningStatus));
    EXPECT_EQ (view.statuses.size(), statusCount + 3);
    EXPECT_EQ (Texts(), std::vector<std::string> { "" });
    PumpBlock (false);
    EXPECT_FALSE (host.GetLooper()->GetCurrentPart().IsMainLoopRecording());
}

class NoInputDeviceTests : public MainAudioTests
{
protected:
    std::vector<ManualDeviceProfile> Profiles() const override
    {
        ManualDeviceProfile profile;
        profile.numInputs = 0;
        profile.bufferSize = 480;
        return { profile };
    }
};

TEST_F (NoInputDeviceTests, ADeviceWithoutInputsSaysThatNothingCanBeRecorded)
{
    host.Start();
    DispatchMessages();

    const auto notice = std::string ("Nothing can be recorded: the audio device has no input channel");
    EXPECT_EQ (view.statuses.back(), juce::String (runningStatus + "   " + notice));
    EXPECT_EQ (Texts(), std::vector<std::string> { notice });
}

TEST_F (MainAudioTests, TheMixerLinkRoutesBusSelectionAndNeverMutesTheMainBus)
{
    EXPECT_EQ (host.GetBusCount(), 1);
    host.SetActiveOutputs (3, 0);
    EXPECT_EQ (host.GetLoopMixer()->GetChannel (3)->GetActiveOutputListener()->GetActiveOutputs(), 0);
    host.SetActiveOutputs (99, 0); // ignored

    host.SetBusToMain (0, false);
    host.SetBusToMain (1, false);
    EXPECT_EQ (host.GetBusMixer()->GetChannel (0)->GetMuteListener()->GetMute(), 0);

    host.ResetToMainButtons();
    EXPECT_EQ (view.resets, 1);
}

TEST (EngineStaticsTests, StartAndStopLeaveNothingBehind)
{
    Testing::CountingAllocator heap;
    Testing::ScopedGlobalAllocator scope (heap);

    EXPECT_FALSE (IsDataMemoryReady());
    EXPECT_TRUE (InitialiseAudioEngine (nullptr, 1u << 20, true));
    EXPECT_TRUE (IsDataMemoryReady());
    EXPECT_NE (BalanceTable::GetInstance(), nullptr);
    EXPECT_TRUE (ReserveDataMemory (nullptr, 1u << 19));
    EXPECT_TRUE (IsDataMemoryReady());

    ShutdownAudioEngine();
    EXPECT_FALSE (IsDataMemoryReady());
    EXPECT_EQ (VolumeTable::GetInstance(), nullptr);
    EXPECT_EQ (heap.GetLiveBlocks(), 0);
}
} // namespace
} // namespace Work
