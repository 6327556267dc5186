// Opens a real JACK device through the audio device and the audio host. The test starts a private
// JACK server (dummy driver, 48 kHz, 256-sample periods) under a name of its own,
// so it neither needs nor disturbs any other server, and stops it at the end.
// A probe client, a program of its own, plays a sine into the program's input ports
// and captures its output ports; the program's audio client passes its inputs through.
// The program itself runs too, and its window is measured from outside: it must
// answer within a quarter of a second whatever its server does. The helpers (the
// server, the probe, the test's own client, the deadlines) are in JackTestSupport.h.

#include "core/NowMs.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/TornavelLooper.h"
#include "engine/mixer/GainTables.h"
#include "engine/rig/EngineRig.h"

#include "JackTestSupport.h"

#ifdef TORNAVEL_PROGRAM
#include "WindowRoundTrip.h"
#endif

#ifdef TORNAVEL_WITH_UI
#include "ui/settings/AudioSelectorComponent.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Work
{
namespace
{
using namespace JackTest;

constexpr const char* probeName = Probe::name;
constexpr float amplitude = JackProbeShared::amplitude;

/** Periods of 256 samples, counted back from the end of captured, whose RMS is
    that of a sine of the given amplitude. */
size_t PeriodsAtLevel (const std::vector<float>& captured, size_t periods, float sineAmplitude)
{
    const size_t period = 256;
    size_t atLevel = 0;

    for (size_t p = 0; p < periods && (p + 1) * period <= captured.size(); ++p)
    {
        double sumSquares = 0.0;

        for (size_t i = captured.size() - (p + 1) * period; i < captured.size() - p * period; ++i)
            sumSquares += (double) captured[i] * captured[i];

        if (std::abs (std::sqrt (sumSquares / (double) period) - sineAmplitude / std::sqrt (2.0)) < 0.005)
            ++atLevel;
    }

    return atLevel;
}

juce::XmlElement ProbeDeviceState()
{
    juce::XmlElement state ("DEVICESETUP");
    state.setAttribute ("deviceType", "JACK");
    state.setAttribute ("audioOutputDeviceName", probeName);
    state.setAttribute ("audioInputDeviceName", probeName);
    return state;
}

/** The device that the server itself offers, as a user's saved state names it. */
juce::XmlElement ServerDeviceState()
{
    juce::XmlElement state ("DEVICESETUP");
    state.setAttribute ("deviceType", "JACK");
    state.setAttribute ("audioOutputDeviceName", "system");
    state.setAttribute ("audioInputDeviceName", "system");
    return state;
}

/** Passes the inputs through and remembers what the device told it. */
struct ThruClient : public AudioCallbackClient
{
    void AudioCallback (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) override
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = inputs[c][i];

        blockSize.store (numSamples);
        sampleRate.store (info->sampleRate);
        blocks.fetch_add (1);
    }

    std::atomic<int> blockSize { 0 }, blocks { 0 };
    std::atomic<float> sampleRate { 0.0f };
};

/** The device alone: a client passing the inputs through. */
void InputsPassThroughTheDevice()
{
    Probe probe;
    ASSERT_TRUE (probe.Open());

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::PropertySet userSettings;
    const auto state = ProbeDeviceState();
    userSettings.setValue (AudioDevice::GetDeviceStateKey(), &state);

    ThruClient client;
    std::vector<float> captured;
    {
        AudioDevice device (&userSettings);
        device.AddAudioCallbackClient (&client);
        ASSERT_TRUE (WaitFor ("the answer before the opening", 5000, [&] { return device.ServerAnswers(); }));
        ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());

        auto* opened = device.GetDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (opened, nullptr);
        EXPECT_EQ (opened->getTypeName(), "JACK");
        EXPECT_EQ (opened->getName(), probeName);

        // A patchbay shows the program under its own name, with the framework's port names.
        WatchClient watch;

        for (auto* port : { "Tornavel:in_1", "Tornavel:in_2", "Tornavel:out_1", "Tornavel:out_2" })
            EXPECT_TRUE (watch.Lists (port)) << port;

        // Half a second of audio at least, and enough blocks for the rate estimate.
        EXPECT_TRUE (WaitFor ("the probe captures what the device passes through", 5000,
                              [&] { return client.blocks.load() >= 120 && probe.Captured().size() >= 24000; }));

        captured = probe.Captured();
        device.Close();
        device.RemoveAudioCallbackClient (&client);
    }

    EXPECT_EQ (client.blockSize.load(), 256);
    EXPECT_NEAR (client.sampleRate.load(), 48000.0f, 4800.0f);

    ASSERT_GE (captured.size(), 24000u);

    // The last 0.25 s are the sine at full amplitude, whatever the round-trip delay.
    // The server runs without real-time priority on a busy machine, so a period may
    // be lost now and then: most periods, not all, must carry the sine.
    const size_t periods = 12000 / 256;
    EXPECT_GE (PeriodsAtLevel (captured, periods, amplitude), periods * 8 / 10);
}

/** Runs the message loop and the main view's tick until done(); when timeoutMs
    pass first, the case fails with a line naming the step. */
bool TickUntil (MainAudio& host, const char* step, int timeoutMs, const std::function<bool()>& done)
{
    return WaitFor (step, timeoutMs,
                    [&]
                    {
                        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                        host.GuiTimerTick();
                        return done();
                    });
}

/** The device's blocks have stopped, as they do an instant after its server is
    paused: a cycle that the server began just before it stopped still reaches the
    device. Stopped means none for five polls on end, about ten block periods. */
bool BlocksStop (const AudioDevice& device)
{
    auto last = device.GetBlockCount();
    int quietPolls = 0;
    return WaitFor ("the device's blocks stop", 3000,
                    [&]
                    {
                        const auto now = device.GetBlockCount();
                        quietPolls = now == last ? quietPolls + 1 : 0;
                        last = now;
                        return quietPolls >= 5;
                    });
}

/** The host's device, which must run, has run count more blocks (256 samples each). */
bool WaitBlocks (MainAudio& host, uint32_t count)
{
    const uint32_t from = host.GetAudioDevice().GetBlockCount();
    return WaitFor ("the device runs blocks", 5000 + (int) count * 20,
                    [&] { return host.GetAudioDevice().GetBlockCount() - from >= count; });
}

/** At least count more samples captured by the probe. */
bool WaitCaptured (const Probe& probe, size_t count)
{
    const size_t from = probe.Captured().size();
    return WaitFor ("the probe captures", 5000 + (int) (count / 24),
                    [&] { return probe.Captured().size() - from >= count; });
}

/** The audio host on a looper (2 inputs, mono, 8 loop channels, 1 bus) over a saved
    device state, with the audio-data pool and the gain tables: what the main window
    builds, without the window. */
struct JackHost
{
    explicit JackHost (const juce::XmlElement& deviceState)
    {
        rig.SetDeviceState (deviceState);
        rig.Settings().latencyCompensationMs = 0;
    }

    /** The gain of loop channel 1 on the left output at unity volume and centre pan. */
    static float LoopGain() { return VolumeTable::GetInstance()[127] * PanTable::GetInstance()[64]; }

    /** Starts the device and waits until it runs and its change has been shown. */
    bool Start()
    {
        host->Start();
        return TickUntil (*host, "the host's device starts", 5000, [this] { return host->GetSampleRate() == 48000u; });
    }

    /** Records a main loop of about 400 ms from the probe's sine: true once it plays. */
    bool RecordLoop()
    {
        auto* looper = host->GetLooper();
        const auto now = [] { return (uint32_t) NowMs(); };

        return WaitBlocks (*host, 40) && looper->PostPunchInOut (0, 1, 0, now(), 0) && WaitBlocks (*host, 75) &&
               looper->PostPunchInOut (0, 1, 0, now(), 0) &&
               WaitFor ("the recorded loop plays", 5000,
                        [this]
                        {
                            const auto snapshot = LatestSnapshot();
                            return snapshot && snapshot->words[TornavelLooper::SnapshotPosition] != 0;
                        });
    }

    /** The latest of the looper's states waiting in the snapshot ring, if any. */
    std::optional<TornavelLooper::GuiSnapshot> LatestSnapshot()
    {
        std::optional<TornavelLooper::GuiSnapshot> latest;

        while (auto* snapshot = host->GetLooper()->GetNextSnapshot())
            latest = *snapshot;

        return latest;
    }

    /** The looper's state as its audio thread published it for the window, from a
        block that ran after the call, read through the snapshot ring as the window
        reads it; none when no block ran within 5 s. The position word is set once
        the main loop has been recorded. */
    std::optional<TornavelLooper::GuiSnapshot> FreshSnapshot()
    {
        LatestSnapshot();
        std::optional<TornavelLooper::GuiSnapshot> latest;
        WaitFor ("a block publishes the looper's state", 5000,
                 [&]
                 {
                     latest = LatestSnapshot();
                     return latest.has_value();
                 });
        return latest;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    EngineRig rig { 32u << 20 };
    MainAudio* const host = &rig.Host();
};

/** Periods of 256 samples whose level is that of the recorded sine through the loop
    channel, in 600 ms of the probe's capture from now on. */
size_t LoopPeriodsInTheNext600Ms (const Probe& probe, size_t& periods)
{
    const size_t from = probe.Captured().size();

    if (!WaitCaptured (probe, 28800))
        return 0;

    auto captured = probe.Captured();
    captured.erase (captured.begin(), captured.begin() + (long) from);
    periods = captured.size() / 256;
    return PeriodsAtLevel (captured, periods, amplitude * JackHost::LoopGain());
}

/** The audio host: a loop recorded through posted commands plays back. */
void ALoopPlaysBackThroughTheHost()
{
    Probe probe;
    ASSERT_TRUE (probe.Open());

    JackHost rig (ProbeDeviceState());
    ASSERT_TRUE (EngineRig::IsReady());
    ASSERT_TRUE (rig.Start());
    ASSERT_TRUE (rig.RecordLoop());

    // From here on the inputs are silent: whatever sounds comes from the loop, once
    // the sine recorded last has passed through.
    probe.SetPlaying (false);
    ASSERT_TRUE (WaitBlocks (*rig.host, 40));
    size_t periods = 0;
    const size_t atLevel = LoopPeriodsInTheNext600Ms (probe, periods);

    // The loop plays the recorded sine at the centre pan gain; its declick ramps and
    // an occasional lost period on a busy machine aside.
    ASSERT_GE (periods, 50u);
    EXPECT_GE (atLevel, periods * 7 / 10);
}

/** The server stops and starts again: the host reopens its device by itself and
    the loop recorded before plays on. */
void ALoopPlaysOnAfterTheServerRestarts (PrivateJackServer& jack)
{
    auto probe = std::make_unique<Probe>();
    ASSERT_TRUE (probe->Open());

    JackHost rig (ProbeDeviceState());
    auto& host = *rig.host;
    ASSERT_TRUE (rig.Start());
    ASSERT_TRUE (host.GetAudioDevice().IsRunning());
    ASSERT_TRUE (rig.RecordLoop());
    auto* looper = host.GetLooper();

    probe.reset();
    jack.Stop();
    ASSERT_TRUE (TickUntil (host, "the host sees the device lost", 5000, [&] { return host.IsDeviceLost(); }));
    EXPECT_FALSE (host.GetAudioDevice().IsRunning());

    // REC pressed while the server is away.
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, (uint32_t) NowMs(), 0));

    jack.Start();
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
    probe = std::make_unique<Probe>();
    probe->SetPlaying (false);
    ASSERT_TRUE (probe->Open());

    const auto restarted = NowMs();
    ASSERT_TRUE (TickUntil (host, "the host reopens its device", 10000,
                            [&] { return !host.IsDeviceLost() && host.GetAudioDevice().IsRunning(); }));
    const auto backAfterMs = NowMs() - restarted;

    // The program's ports are connected to the probe again once the device runs.
    ASSERT_TRUE (WaitBlocks (host, 40));
    size_t periods = 0;
    const size_t atLevel = LoopPeriodsInTheNext600Ms (*probe, periods);
    const auto snapshot = rig.FreshSnapshot();
    ASSERT_TRUE (snapshot);
    EXPECT_EQ (snapshot->words[TornavelLooper::SnapshotRecordingInputs], 0u);
    EXPECT_EQ (snapshot->words[TornavelLooper::SnapshotRecordingChannels], 0u);

    // Reopened within two tries of the restart.
    EXPECT_LE (backAfterMs, 2 * DeviceLoss::retryIntervalMs + 1000);
    ASSERT_GE (periods, 50u);
    EXPECT_GE (atLevel, periods * 7 / 10);
}

/** The host starts while no server runs (the device saved from an earlier run is
    the server's own ports) and picks the server up once it is started. */
void AServerStartedAfterTheHostIsPickedUp (PrivateJackServer& jack)
{
    jack.Stop();

    JackHost rig (ServerDeviceState());
    auto& host = *rig.host;
    host.Start();
    ASSERT_TRUE (
        TickUntil (host, "the refusal of a start without a server", 1000, [&] { return host.IsDeviceLost(); }));

    jack.Start();
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
    const auto started = NowMs();
    auto& device = host.GetAudioDevice();

    // Both inputs and both outputs, and blocks with two inputs arriving.
    ASSERT_TRUE (TickUntil (host, "the host picks the server up", 10000,
                            [&]
                            {
                                auto* d = device.GetDeviceManager().getCurrentAudioDevice();
                                return !host.IsDeviceLost() && d != nullptr && device.IsRunning() &&
                                       d->getActiveInputChannels().countNumberOfSetBits() == 2 &&
                                       d->getActiveOutputChannels().countNumberOfSetBits() == 2 &&
                                       device.GetLastInputCount() == 2;
                            }));
    EXPECT_LE (NowMs() - started, 2 * DeviceLoss::retryIntervalMs + 1000);
    EXPECT_EQ (device.GetDeviceManager().getCurrentAudioDevice()->getTypeName(), "JACK");
    EXPECT_TRUE (WaitBlocks (host, 40));
}

/** Resumes a paused server after timeoutMs at the latest, from a thread of its
    own: a call that waits for the server then fails the test instead of hanging it. */
class ResumeAtTheLatest
{
public:
    ResumeAtTheLatest (PrivateJackServer& server, int timeoutMs) :
        jack (server),
        watchdog (
            [this, timeoutMs]
            {
                std::unique_lock<std::mutex> lock (mutex);

                if (!resumed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return done; }))
                    jack.Resume();
            })
    {
    }

    ~ResumeAtTheLatest()
    {
        Now();
        watchdog.join();
    }

    void Now()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        resumed.notify_all();
        jack.Resume();
    }

private:
    PrivateJackServer& jack;
    std::mutex mutex;
    std::condition_variable resumed;
    bool done = false;
    std::thread watchdog;
};

/** A second callback on the host's device manager: the framework tells it of every
    device start on the thread that started the device, which must be the message
    thread, as the framework's device objects are written for it. */
struct StartThreadWatch : juce::AudioIODeviceCallback
{
    explicit StartThreadWatch (juce::AudioDeviceManager& managerToWatch) : manager (managerToWatch)
    {
        manager.addAudioCallback (this);
    }

    ~StartThreadWatch() override { manager.removeAudioCallback (this); }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override
    {
        starts.fetch_add (1);

        if (!juce::MessageManager::existsAndIsCurrentThread())
            startsElsewhere.fetch_add (1);
    }

    void audioDeviceStopped() override {}

    juce::AudioDeviceManager& manager;
    std::atomic<int> starts { 0 }, startsElsewhere { 0 };
};

struct StatusView : AudioHostView
{
    void ShowDeviceError (const juce::String&, const juce::String&) override { ++errors; }
    void SetDeviceStatus (const juce::String& text) override { status = text; }
    void ResetToMainButtons() override {}

    juce::String status;
    int errors = 0;
};

/** Longer than the host waits for a server to answer (about a second), far shorter
    than the watchdog's resume. */
constexpr int64_t boundMs = 3000;

/** The longest that the window may wait at any one time while a server does not
    answer or has ended: a user sees a stall of a quarter of a second. */
constexpr int64_t stallBoundMs = 250;

/** Runs the event loop and the tick for ms; the longest a tick and its messages
    took beyond the loop's own 20 ms. */
int64_t LongestTick (MainAudio& host, int ms)
{
    int64_t longest = 0;

    for (int waited = 0; waited < ms; waited += 20)
    {
        const auto from = NowMs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        host.GuiTimerTick();
        longest = std::max (longest, NowMs() - from - 20);
    }

    return longest;
}

/** The server does not answer when the host starts, while its content is rebuilt
    (an options change), and while the options' scan still waits when the rebuild
    comes: none of them holds the message thread for longer than about a second,
    the status line says why no device runs, and the device runs once the server
    goes on. */
void AServerThatDoesNotAnswerHoldsNothingUp (PrivateJackServer& jack)
{
    JackHost rig (ServerDeviceState());
    auto& host = *rig.host;
    StatusView view;
    host.SetView (&view);

    const auto rebuild = [&host]
    {
        host.Stop();
        host.DestroyLooper();
        host.CreateLooper (EngineRig::inputCount, false, EngineRig::loopChannelCount, 1);
        host.Start();
    };

    // The options dialog checks the server first; its check still waits when the
    // rebuild comes, so the running device cannot even be closed.
    const auto checkThenRebuild = [&host, &rebuild]
    {
        EXPECT_FALSE (host.GetAudioDevice().ServerAnswers());
        rebuild();
    };

    struct Case
    {
        const char* name;
        std::function<void()> waits;
    };

    const Case cases[] = { { "paused before the start", [&host] { host.Start(); } },
                           { "paused during a content rebuild", rebuild },
                           { "paused during the options' check and a rebuild", checkThenRebuild } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StartThreadWatch watch (host.GetAudioDevice().GetDeviceManager());
        ResumeAtTheLatest guard (jack, 12000);
        ASSERT_TRUE (jack.Pause());
        ASSERT_TRUE (BlocksStop (host.GetAudioDevice()));

        const auto from = NowMs();
        c.waits();
        EXPECT_LE (NowMs() - from, boundMs);
        EXPECT_TRUE (TickUntil (host, "the lines saying that the server does not answer", 1000,
                                [&] { return host.IsDeviceLost() && view.status.contains ("does not answer"); }))
            << view.status;

        // The loss's tries wait for nothing either.
        EXPECT_LE (LongestTick (host, 2 * (int) DeviceLoss::retryIntervalMs), 500);
        EXPECT_TRUE (view.status.contains ("does not answer")) << view.status;
        EXPECT_EQ (view.errors, 0);

        guard.Now();
        ASSERT_TRUE (TickUntil (host, "the device runs once the server goes on", 15000,
                                [&] { return !host.IsDeviceLost() && host.GetAudioDevice().IsRunning(); }));
        EXPECT_TRUE (WaitBlocks (host, 40));
        EXPECT_TRUE (view.status.startsWith ("system   kHz: 48.0")) << view.status;

        // The device that the server's return brought back was started by the
        // message thread alone.
        EXPECT_GT (watch.starts.load(), 0);
        EXPECT_EQ (watch.startsElsewhere.load(), 0);
    }

    host.SetView (nullptr);
}

/** A saved state at 44.1 kHz on a server at 48 kHz: the device runs at 48 kHz. The
    options' check still waits on the paused server when the program quits: the
    settings hold the device that ran. */
void TheDeviceThatRanIsSavedWhileACheckWaits (PrivateJackServer& jack)
{
    auto state = ServerDeviceState();
    state.setAttribute ("audioDeviceRate", 44100);
    JackHost rig (state);
    auto& host = *rig.host;
    auto& device = host.GetAudioDevice();
    ASSERT_TRUE (rig.Start());

    {
        ResumeAtTheLatest guard (jack, 12000);
        ASSERT_TRUE (jack.Pause());
        ASSERT_TRUE (BlocksStop (device));
        EXPECT_FALSE (device.ServerAnswers());
        EXPECT_TRUE (device.IsBusy());

        host.SaveDeviceState();
        const auto saved = device.ReadSavedState();
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getIntAttribute ("audioDeviceRate"), 48000);
        EXPECT_EQ (saved->getStringAttribute ("audioOutputDeviceName"), "system");
    }

    // The device is closed with the host once the check has returned.
    EXPECT_TRUE (TickUntil (host, "the check returns", 15000, [&] { return !device.IsBusy(); }));
}

/** A host that goes while its check waits on a paused server (a quit during the
    start) is never reached when the server goes on: no device opens behind it. */
void AHostGoneWhileItsCheckWaitsOpensNothing (PrivateJackServer& jack)
{
    WatchClient watch;
    ASSERT_TRUE (watch.IsOpen());
    ResumeAtTheLatest guard (jack, 12000);
    {
        JackHost rig (ServerDeviceState());
        ASSERT_TRUE (jack.Pause());
        rig.host->Start();
        EXPECT_TRUE (rig.host->GetAudioDevice().IsBusy());
    }

    guard.Now();
    EXPECT_FALSE (Within (2000, [&] { return watch.Lists ("Tornavel:out_1"); }));
}

#ifdef TORNAVEL_WITH_UI
/** The options' audio tab opened while the server is paused: it shows its note
    at once, the window's ticks go on meanwhile, and the selector comes by itself
    once the server goes on. */
void OptionsOpenedDuringAPauseShowTheNoteAtOnce (PrivateJackServer& jack)
{
    JackHost rig (ServerDeviceState());
    auto& host = *rig.host;
    ASSERT_TRUE (rig.Start());

    ResumeAtTheLatest guard (jack, 20000);
    ASSERT_TRUE (jack.Pause());
    ASSERT_TRUE (BlocksStop (host.GetAudioDevice()));

    const auto from = NowMs();
    AudioSelectorComponent audio (host.GetAudioDevice(), EngineRig::inputCount, 2, nullptr);
    const auto madeInMs = NowMs() - from;
    EXPECT_LT (madeInMs, stallBoundMs) << "the options waited on the paused server";
    EXPECT_TRUE (TickUntil (host, "the note shows", 5000,
                            [&] { return audio.GetNote().isVisible() && !audio.ShowsSelector(); }));
    EXPECT_LT (NowMs() - from, stallBoundMs) << "the note came late";
    EXPECT_LT (LongestTick (host, 1000), stallBoundMs) << "a tick waited on the paused server";

    guard.Now();
    EXPECT_TRUE (
        TickUntil (host, "the selector comes once the server goes on", 10000, [&] { return audio.ShowsSelector(); }));
}
#endif

/** While no device is open, every check asks the server through a throwaway
    client of its own: none of them is left on the server. */
void ChecksLeaveNoClientOnTheServer()
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    AudioDevice device (nullptr);

    for (int check = 0; check < 6; ++check)
    {
        juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 10); // a check of its own each time
        EXPECT_TRUE (WaitFor ("the answer to a check", 5000, [&] { return device.ServerAnswers(); }));
    }

    WatchClient watch;
    EXPECT_EQ (watch.ClientsNamed ("Tornavel-check"), 0);
}

#ifdef TORNAVEL_PROGRAM
/** Waits until the program's device plays into the server's own outputs, asked
    through a client of the test's own. */
bool ProgramPlays()
{
    WatchClient watch;
    return WaitFor ("the program plays", 30000,
                    [&] { return watch.Connected ("Tornavel:out_1", "system:playback_1"); });
}

/** The program itself, with its device open, sees its server paused and is then
    told to quit (Ctrl+C, which takes the path of the quit command): the window
    answers all along, and the program ends within about a second with its
    settings written. */
void TheProgramQuitsWhileTheServerDoesNotAnswer (PrivateJackServer& jack)
{
    const ScopedHome home;
    ASSERT_TRUE (home.WriteSettings (ServerDeviceState()));
    KeptProgram program;
    ASSERT_EQ (program.Start ({ TORNAVEL_PROGRAM }), "");
    ASSERT_TRUE (ProgramPlays());
    WindowRoundTrip window (program.Pid());
    ASSERT_TRUE (window.WaitForAnswers (10000)) << "the program's window does not answer";

    int status = -1;
    int64_t tookMs = 0, pausedStallMs = 0;
    {
        ResumeAtTheLatest guard (jack, 20000);
        ASSERT_TRUE (jack.Pause());
        // The program's ticks find the server paused and go on.
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        pausedStallMs = window.TakeLongestMs();
        kill (program.Pid(), SIGINT);
        const auto from = NowMs();
        status = program.WaitForExit (15000);
        tookMs = NowMs() - from;
    }

    EXPECT_LT (pausedStallMs, stallBoundMs) << "the window waited on the paused server";
    ASSERT_GE (status, 0) << "the program did not end";
    EXPECT_LE (tookMs, 2500) << "the quit waited on the paused server";
    // 0: nothing went wrong, also nothing that a sanitizer build of the program saw.
    EXPECT_TRUE (status == 0 || status == 128 + SIGINT) << "ended with status " << status;

    // Written at the quit: the window's state, next to the device state.
    const auto names = home.SettingsNames();
    EXPECT_TRUE (names.contains (AudioDevice::GetDeviceStateKey())) << names.joinIntoString (" ");
    EXPECT_TRUE (names.contains ("mainWindowState")) << names.joinIntoString (" ");
}

/** The program plays when its server ends: while the server stays away, the
    program's tries to get its device back never hold the window; the server
    started again is picked up within a few seconds; and a SIGTERM while the server
    is gone ends the program at once, as a quit. */
void TheWindowNeverWaitsForAServerThatHasEnded (PrivateJackServer& jack)
{
    const ScopedHome home;
    ASSERT_TRUE (home.WriteSettings (ServerDeviceState()));
    KeptProgram program;
    ASSERT_EQ (program.Start ({ TORNAVEL_PROGRAM }), "");
    ASSERT_TRUE (ProgramPlays());
    WindowRoundTrip window (program.Pid());
    ASSERT_TRUE (window.WaitForAnswers (10000)) << "the program's window does not answer";

    // Three tries of the device at least.
    jack.Stop();
    std::this_thread::sleep_for (std::chrono::milliseconds (3 * DeviceLoss::retryIntervalMs + 500));
    EXPECT_LT (window.TakeLongestMs(), stallBoundMs) << "the window waited while the server was gone";

    jack.Start();
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
    const auto restarted = NowMs();
    EXPECT_TRUE (ProgramPlays());
    EXPECT_LE (NowMs() - restarted, 10000) << "the server started again was not picked up";
    EXPECT_LT (window.TakeLongestMs(), stallBoundMs) << "the window waited while the server came back";

    // The window is measured up to the quit: the quit itself is timed apart.
    jack.Stop();
    std::this_thread::sleep_for (std::chrono::milliseconds (DeviceLoss::retryIntervalMs + 500));
    EXPECT_LT (window.TakeLongestMs(), stallBoundMs) << "the window waited while the server was gone";
    kill (program.Pid(), SIGTERM);
    const auto from = NowMs();
    const int status = program.WaitForExit (15000);
    const auto tookMs = NowMs() - from;
    ASSERT_GE (status, 0) << "the program did not end";
    EXPECT_LE (tookMs, 2000) << "the quit waited for the server that had ended";
    EXPECT_EQ (status, 0);
}

/** Whether a line of the program's error output is the JACK library's: the
    program's own lines and those of other libraries (ALSA's, where there is no
    sound card) name neither JACK nor a server. */
bool FromTheJackLibrary (const juce::String& line)
{
    return line.containsIgnoreCase ("jack") || line.containsIgnoreCase ("server");
}

/** The program started while no server runs, with the server's device saved in
    its settings, tries the device at its start and again every few seconds: none
    of the JACK library's lines about the missing server reaches the terminal. */
void TheLibraryStaysOffTheTerminalWithoutAServer (PrivateJackServer& jack)
{
    jack.Stop();
    const ScopedHome home;
    ASSERT_TRUE (home.WriteSettings (ServerDeviceState()));

    int errors[2];
    ASSERT_EQ (pipe2 (errors, O_CLOEXEC), 0);
    fcntl (errors[0], F_SETFL, O_NONBLOCK);
    KeptProgram program;
    const auto started = program.Start ({ TORNAVEL_PROGRAM }, errors[1]);
    close (errors[1]);
    ASSERT_EQ (started, "");

    // The start (a few seconds for a sanitizer build) and two more tries of the device.
    std::string output;
    const auto until = NowMs() + 2 * DeviceLoss::retryIntervalMs + 3000;

    while (NowMs() < until)
    {
        char buffer[4096];
        const auto got = read (errors[0], buffer, sizeof (buffer));

        if (got > 0)
            output.append (buffer, (size_t) got);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    close (errors[0]);
    EXPECT_EQ (program.WaitForExit (0), -1) << "the program ended";
    juce::StringArray lines;
    lines.addLines (juce::String (output));

    for (const auto& line : lines)
        EXPECT_FALSE (FromTheJackLibrary (line)) << line;

    jack.Start();
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
}
#endif

/** One case of the test, on the test's server: named in every failure it has, and,
    should it never end (a call into the JACK library that does not return), named
    as the test's process ends. */
struct Case
{
    const char* name;
    std::function<void (PrivateJackServer&)> run;
};

void RunCases (PrivateJackServer& jack, std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const LibraryCall whole (c.name, 180000);
        c.run (jack);
    }

    // Whatever the cases did to it, the server leaves nothing behind.
    jack.Stop();
    EXPECT_EQ (jack.SharedFiles(), std::vector<std::string>());
}

// One test with one private server: servers started side by side by test processes
// running in parallel disturb each other.
TEST (AudioDeviceJackTest, APrivateServerCarriesTheInputsAndALoopThroughTheProgram)
{
    PrivateJackServer jack;
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();

    RunCases (
        jack,
        {
            { "the device passes its inputs through", [] (PrivateJackServer&) { InputsPassThroughTheDevice(); } },
            { "a loop plays back through the host", [] (PrivateJackServer&) { ALoopPlaysBackThroughTheHost(); } },
            { "the server restarts and the loop plays on", ALoopPlaysOnAfterTheServerRestarts },
            { "a server started after the host is picked up", AServerStartedAfterTheHostIsPickedUp },
            { "a server that does not answer holds nothing up", AServerThatDoesNotAnswerHoldsNothingUp },
            { "the device that ran is saved while a check waits", TheDeviceThatRanIsSavedWhileACheckWaits },
            { "a host gone while its check waits opens nothing", AHostGoneWhileItsCheckWaitsOpensNothing },
            { "checks leave no client on the server", [] (PrivateJackServer&) { ChecksLeaveNoClientOnTheServer(); } },
#ifdef TORNAVEL_WITH_UI
            { "options opened during a pause show the note at once", OptionsOpenedDuringAPauseShowTheNoteAtOnce },
#endif
#ifdef TORNAVEL_PROGRAM
            { "the program quits while the server does not answer", TheProgramQuitsWhileTheServerDoesNotAnswer },
            { "the JACK library stays off the terminal without a server", TheLibraryStaysOffTheTerminalWithoutAServer },
#endif
        });
}

#ifdef TORNAVEL_PROGRAM
// The real program, measured from outside through its window: a server of its own,
// so that a run of the test above that fails leaves nothing for this one.
TEST (AudioDeviceJackTest, TheWindowNeverWaitsForTheServer)
{
    PrivateJackServer jack;
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
    RunCases (jack,
              { { "the window never waits for a server that has ended", TheWindowNeverWaitsForAServerThatHasEnded } });
}
#endif
} // namespace
} // namespace Work
