// Opens a real JACK device through the audio device and the audio host. The test starts a private
// JACK server (dummy driver, 48 kHz, 256-sample periods) under a name of its own,
// so it neither needs nor disturbs any other server, and stops it at the end.
// A probe client, a program of its own, plays a sine into the program's input ports
// and captures its output ports; the program's audio client passes its inputs through.

#include "core/NowMs.h"
#include "engine/audio/AudioDevice.h"
#include "engine/rig/EngineRig.h"
#include "engine/mixer/GainTables.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/TornavelLooper.h"

#include "JackProbeShared.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Work
{
namespace
{
constexpr const char* probeName = "tornavel-probe";
constexpr float amplitude = JackProbeShared::amplitude;

// Helpers defined further down.
int SpawnQuietly (const char* const* args, pid_t& pid, int errors = -1);
bool WaitUntil (int timeoutMs, const std::function<bool()>& done);
int WaitForExit (pid_t pid, int timeoutMs);
bool ServerLists (const char* port);

/** The probe client (a program of its own, see JackProbeShared.h): two outputs
    playing a sine and two inputs, the first of which it records while it is connected. */
class Probe
{
public:
    Probe()
    {
        shm_unlink (memoryName.c_str()); // left by an earlier test process of the same id
        const int file = shm_open (memoryName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);

        if (file < 0)
            return;

        if (ftruncate (file, sizeof (JackProbeShared)) == 0)
        {
            void* mapped = mmap (nullptr, sizeof (JackProbeShared), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);

            if (mapped != MAP_FAILED)
                shared = new (mapped) JackProbeShared;
        }

        close (file);
    }

    /** Starts the probe's program; true once its client runs. */
    bool Open()
    {
        if (shared == nullptr)
            return false;

        const auto parent = std::to_string (getpid());
        const char* args[] = { TORNAVEL_JACK_PROBE, probeName, memoryName.c_str(), parent.c_str(), nullptr };

        if (SpawnQuietly (args, pid) != 0)
        {
            pid = 0;
            return false;
        }

        const auto settled = [this]
        {
            if (shared->state.load() != JackProbeShared::opening)
                return true;

            if (WaitForExit (pid, 0) < 0)
                return false;

            pid = 0; // ended before its client ran
            return true;
        };

        return WaitUntil (10000, settled) && shared->state.load() == JackProbeShared::running;
    }

    ~Probe()
    {
        if (pid > 0)
        {
            shared->quit.store (true);

            if (WaitForExit (pid, 10000) < 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        if (shared != nullptr)
            munmap (shared, sizeof (JackProbeShared));

        shm_unlink (memoryName.c_str());
    }

    /** Plays the sine, or silence. */
    void SetPlaying (bool on) { shared->playing.store (on); }

    /** Samples of the program's first output captured so far (a copy). */
    std::vector<float> Captured() const
    {
        const size_t n = shared->capturedCount.load();
        return { shared->captured, shared->captured + n };
    }

private:
    const std::string memoryName = "/tornavel-probe-" + std::to_string (getpid());
    JackProbeShared* shared = nullptr;
    pid_t pid = 0;
};

/** Starts a program found on PATH (or at a path) with the test's environment and
    its output thrown away, its error output too unless errors is a file to write
    it to; returns posix_spawnp's error, 0 on success. */
int SpawnQuietly (const char* const* args, pid_t& pid, int errors)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);

    if (errors >= 0)
        posix_spawn_file_actions_adddup2 (&actions, errors, 2);
    else
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    const int error = posix_spawnp (&pid, args[0], &actions, nullptr, const_cast<char**> (args), environ);
    posix_spawn_file_actions_destroy (&actions);
    return error;
}

/** A JACK server of our own, stopped with SIGTERM so that it removes its shared
    memory. It can be stopped and started again under the same name; when it does
    not run, Why says what went wrong. */
class PrivateJackServer
{
public:
    PrivateJackServer() : name ("tornavel-audio-test-" + std::to_string (getpid()))
    {
        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        Start();
    }

    ~PrivateJackServer()
    {
        Stop();
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    void Start()
    {
        const char* args[] = { "jackd", "-n", name.c_str(), "-r", "-d", "dummy", "-r", "48000", "-p", "256", nullptr };
        const int error = SpawnQuietly (args, pid);

        if (error != 0)
        {
            pid = 0;
            why = "jackd could not be started (" + std::string (strerror (error)) +
                  "): install the jackd2 package, or put jackd on PATH";
            return;
        }

        for (int attempt = 0; attempt < 100 && !running; ++attempt)
        {
            if (auto* c = jack_client_open ("tornavel-ping", JackNoStartServer, nullptr))
            {
                jack_client_close (c);
                running = true;
            }
            else
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
        }

        if (!running)
            why = "jackd " + name + " was started, but no client could connect to it within 5 s";
    }

    /** Stops the server as a terminal's Ctrl+Z does: it keeps its clients and
        answers none of them until it goes on. */
    void Pause()
    {
        if (pid <= 0 || kill (pid, SIGSTOP) != 0)
            return;

        // The signal only asks: the server may run a few more cycles before it stops.
        int status = 0;
        while (waitpid (pid, &status, WUNTRACED) < 0 && errno == EINTR)
        {
        }
    }

    void Resume()
    {
        if (pid > 0)
            kill (pid, SIGCONT);
    }

    void Stop()
    {
        if (pid > 0)
        {
            // A paused server would end without leaving JACK's registry of servers,
            // which holds only a few.
            kill (pid, SIGCONT);
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }

        pid = 0;
        running = false;
    }

    bool IsRunning() const { return running; }
    const std::string& Why() const { return why; }

private:
    const std::string name;
    pid_t pid = 0;
    bool running = false;
    std::string why;
};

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

/** Waits for done() while the audio runs; false when timeoutMs passed first. */
bool WaitUntil (int timeoutMs, const std::function<bool()>& done)
{
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (done())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return done();
}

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
        ASSERT_TRUE (WaitUntil (5000, [&] { return device.ServerAnswers(); })); // the opening follows the answer
        ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());

        auto* opened = device.GetDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (opened, nullptr);
        EXPECT_EQ (opened->getTypeName(), "JACK");
        EXPECT_EQ (opened->getName(), probeName);

        // A patchbay shows the program under its own name, with the framework's port names.
        for (auto* port : { "Tornavel:in_1", "Tornavel:in_2", "Tornavel:out_1", "Tornavel:out_2" })
            EXPECT_TRUE (ServerLists (port)) << port;

        // Half a second of audio at least, and enough blocks for the rate estimate.
        EXPECT_TRUE (WaitUntil (5000, [&] { return client.blocks.load() >= 120 && probe.Captured().size() >= 24000; }));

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

/** Runs the message loop and the main view's tick until done() or the time is up. */
bool TickUntil (MainAudio& host, int timeoutMs, const std::function<bool()>& done)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        host.GuiTimerTick();

        if (done())
            return true;
    }

    return false;
}

/** The device's blocks have stopped, as they do an instant after its server is
    paused: a cycle that the server began just before it stopped still reaches the
    device. Stopped means none for five polls on end, about ten block periods. */
bool BlocksStop (const AudioDevice& device)
{
    auto last = device.GetBlockCount();
    int quietPolls = 0;
    return WaitUntil (3000,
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
    return WaitUntil (5000 + (int) count * 20, [&] { return host.GetAudioDevice().GetBlockCount() - from >= count; });
}

/** At least count more samples captured by the probe. */
bool WaitCaptured (const Probe& probe, size_t count)
{
    const size_t from = probe.Captured().size();
    return WaitUntil (5000 + (int) (count / 24), [&] { return probe.Captured().size() - from >= count; });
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
        return TickUntil (*host, 5000, [this] { return host->GetSampleRate() == 48000u; });
    }

    /** Records a main loop of about 400 ms from the probe's sine: true once it plays. */
    bool RecordLoop()
    {
        auto* looper = host->GetLooper();
        const auto now = [] { return (uint32_t) NowMs(); };

        return WaitBlocks (*host, 40) && looper->PostPunchInOut (0, 1, 0, now(), 0) && WaitBlocks (*host, 75) &&
               looper->PostPunchInOut (0, 1, 0, now(), 0) &&
               WaitUntil (5000,
                          [this]
                          {
                              const auto snapshot = FreshSnapshot();
                              return snapshot && snapshot->words[TornavelLooper::SnapshotPosition] != 0;
                          });
    }

    /** The looper's state as its audio thread published it for the window, from a
        block that ran after the call, read through the snapshot ring as the window
        reads it; none when no block ran within 5 s. The position word is set once
        the main loop has been recorded. */
    std::optional<TornavelLooper::GuiSnapshot> FreshSnapshot()
    {
        auto* looper = host->GetLooper();
        std::optional<TornavelLooper::GuiSnapshot> latest;

        while (looper->GetNextSnapshot() != nullptr)
        {
        }

        WaitUntil (5000,
                   [&]
                   {
                       while (auto* snapshot = looper->GetNextSnapshot())
                           latest = *snapshot;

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
    ASSERT_TRUE (TickUntil (host, 5000, [&] { return host.IsDeviceLost(); }));
    EXPECT_FALSE (host.GetAudioDevice().IsRunning());

    // REC pressed while the server is away.
    ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, (uint32_t) NowMs(), 0));

    jack.Start();
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
    probe = std::make_unique<Probe>();
    probe->SetPlaying (false);
    ASSERT_TRUE (probe->Open());

    const auto restarted = NowMs();
    ASSERT_TRUE (TickUntil (host, 10000, [&] { return !host.IsDeviceLost() && host.GetAudioDevice().IsRunning(); }));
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
    ASSERT_TRUE (TickUntil (host, 1000, [&] { return host.IsDeviceLost(); })); // the refusal may come a tick later

    jack.Start();
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
    const auto started = NowMs();
    auto& device = host.GetAudioDevice();

    // Both inputs and both outputs, and blocks with two inputs arriving.
    ASSERT_TRUE (TickUntil (host, 10000,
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
        jack.Pause();
        ASSERT_TRUE (BlocksStop (host.GetAudioDevice()));

        const auto from = NowMs();
        c.waits();
        EXPECT_LE (NowMs() - from, boundMs);
        EXPECT_TRUE (
            TickUntil (host, 1000, [&] { return host.IsDeviceLost() && view.status.contains ("does not answer"); }))
            << view.status;

        // The loss's tries wait for nothing either.
        EXPECT_LE (LongestTick (host, 2 * (int) DeviceLoss::retryIntervalMs), 500);
        EXPECT_TRUE (view.status.contains ("does not answer")) << view.status;
        EXPECT_EQ (view.errors, 0);

        guard.Now();
        ASSERT_TRUE (
            TickUntil (host, 15000, [&] { return !host.IsDeviceLost() && host.GetAudioDevice().IsRunning(); }));
        EXPECT_TRUE (WaitBlocks (host, 40));
        EXPECT_TRUE (view.status.startsWith ("system   kHz: 48.0")) << view.status;

        // The device that the server's return brought back was started by the
        // message thread alone.
        EXPECT_GT (watch.starts.load(), 0);
        EXPECT_EQ (watch.startsElsewhere.load(), 0);
    }

    host.SetView (nullptr);
}

/** A client of the test's own that asks the server what it holds, or null when
    the server cannot be reached. Each gets a name of its own: the server may
    refuse a client that takes the name of one closed an instant before. */
jack_client_t* OpenWatchClient()
{
    static int opened = 0;
    return jack_client_open (("tornavel-watch-" + std::to_string (++opened)).c_str(), JackNoStartServer, nullptr);
}

/** Whether the server lists a port of this full name, asked through a client of
    our own. */
bool ServerLists (const char* port)
{
    auto* client = OpenWatchClient();

    if (client == nullptr)
        return false;

    const bool listed = jack_port_by_name (client, port) != nullptr;
    jack_client_close (client);
    return listed;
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
        jack.Pause();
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
    EXPECT_TRUE (TickUntil (host, 15000, [&] { return !device.IsBusy(); }));
}

/** A host that goes while its check waits on a paused server (a quit during the
    start) is never reached when the server goes on: no device opens behind it. */
void AHostGoneWhileItsCheckWaitsOpensNothing (PrivateJackServer& jack)
{
    ResumeAtTheLatest guard (jack, 12000);
    {
        JackHost rig (ServerDeviceState());
        jack.Pause();
        rig.host->Start();
        EXPECT_TRUE (rig.host->GetAudioDevice().IsBusy());
    }

    guard.Now();
    EXPECT_FALSE (WaitUntil (2000, [] { return ServerLists ("Tornavel:out_1"); }));
}

/** Clients that the server holds under this name, or under the names it gives
    further clients asking for the same one (name-01, name-02, ...), asked
    through a client of our own; -1 when the server could not be asked. */
int ClientsNamed (const std::string& name)
{
    auto* watch = OpenWatchClient();

    if (watch == nullptr)
        return -1;

    int count = 0;

    for (int n = 0; n < 100; ++n)
    {
        char suffix[8];
        std::snprintf (suffix, sizeof (suffix), "-%02d", n);

        if (char* uuid = jack_get_uuid_for_client_name (watch, (n == 0 ? name : name + suffix).c_str()))
        {
            jack_free (uuid);
            ++count;
        }
    }

    jack_client_close (watch);
    return count;
}

/** While no device is open, every check asks the server through a throwaway
    client of its own: none of them is left on the server. */
void ChecksLeaveNoClientOnTheServer()
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    AudioDevice device (nullptr);

    for (int check = 0; check < 6; ++check)
    {
        juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 10); // a check of its own each time
        EXPECT_TRUE (WaitUntil (5000, [&] { return device.ServerAnswers(); }));
    }

    EXPECT_EQ (ClientsNamed ("Tornavel-check"), 0);
}

/** The exit status once the process ended within timeoutMs (128 + the signal when
    a signal ended it), else -1. */
int WaitForExit (pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20)
    {
        int result = 0;

        if (waitpid (pid, &result, WNOHANG) == pid)
            return WIFEXITED (result) ? WEXITSTATUS (result) : 128 + WTERMSIG (result);

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return -1;
}

#ifdef TORNAVEL_PROGRAM
/** Whether the program's device plays into the server's own outputs, asked through
    a client of our own. */
bool ProgramPlays()
{
    auto* client = OpenWatchClient();

    if (client == nullptr)
        return false;

    const auto* port = jack_port_by_name (client, "Tornavel:out_1");
    const bool plays = port != nullptr && jack_port_connected_to (port, "system:playback_1") != 0;
    jack_client_close (client);
    return plays;
}

/** A home folder of the test's own for the programs it starts, removed at the end. */
struct ScopedHome
{
    ScopedHome()
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        unsetenv ("XDG_CONFIG_HOME");
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** Writes the program's settings file with this device state; false when it
        could not be written. */
    bool WriteSettings (const juce::XmlElement& deviceState) const
    {
        juce::XmlElement settings ("PROPERTIES");
        auto* value = settings.createNewChildElement ("VALUE");
        value->setAttribute ("name", AudioDevice::GetDeviceStateKey());
        value->addChildElement (new juce::XmlElement (deviceState));
        return settingsFile.getParentDirectory().createDirectory() && settings.writeTo (settingsFile);
    }

    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tornavel-jack-home", {}, false);
    const juce::File settingsFile =
        folder.getChildFile ("config").getChildFile ("Tornavel").getChildFile ("Tornavel.settings");
};

/** The program, ended outright, whatever happens, once the test is done with it. */
struct Program
{
    ~Program()
    {
        if (pid > 0 && WaitForExit (pid, 0) < 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    pid_t pid = 0;
};

/** The program itself, with its device open, is told to quit (Ctrl+C, which takes
    the path of the quit command) while the server does not answer: it ends within
    a few seconds, with its settings written. */
void TheProgramQuitsWhileTheServerDoesNotAnswer (PrivateJackServer& jack)
{
    const ScopedHome home;
    ASSERT_TRUE (home.WriteSettings (ServerDeviceState()));
    Program program;
    const char* args[] = { TORNAVEL_PROGRAM, nullptr };
    ASSERT_EQ (SpawnQuietly (args, program.pid), 0);
    ASSERT_TRUE (WaitUntil (30000, [] { return ProgramPlays(); }));

    int status = -1;
    int64_t tookMs = 0;
    {
        ResumeAtTheLatest guard (jack, 20000);
        jack.Pause();
        kill (program.pid, SIGINT);
        const auto from = NowMs();
        status = WaitForExit (program.pid, 15000);
        tookMs = NowMs() - from;
    }

    if (status >= 0)
        program.pid = 0;

    ASSERT_GE (status, 0) << "the program did not end";
    EXPECT_LE (tookMs, 10000);
    // 0: nothing went wrong, also nothing that a sanitizer build of the program saw.
    EXPECT_TRUE (status == 0 || status == 128 + SIGINT) << "ended with status " << status;

    // Written at the quit: the window's state, next to the device state.
    const auto written = juce::parseXML (home.settingsFile);
    ASSERT_NE (written, nullptr);
    juce::StringArray names;

    for (auto* v : written->getChildIterator())
        names.add (v->getStringAttribute ("name"));

    EXPECT_TRUE (names.contains (AudioDevice::GetDeviceStateKey())) << names.joinIntoString (" ");
    EXPECT_TRUE (names.contains ("mainWindowState")) << names.joinIntoString (" ");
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
    Program program;
    const char* args[] = { TORNAVEL_PROGRAM, nullptr };
    const int spawned = SpawnQuietly (args, program.pid, errors[1]);
    close (errors[1]);
    ASSERT_EQ (spawned, 0);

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
    EXPECT_EQ (WaitForExit (program.pid, 0), -1) << "the program ended";
    juce::StringArray lines;
    lines.addLines (juce::String (output));

    for (const auto& line : lines)
        EXPECT_FALSE (FromTheJackLibrary (line)) << line;

    jack.Start();
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();
}
#endif

// One test with one private server: servers started side by side by test processes
// running in parallel disturb each other.
TEST (AudioDeviceJackTest, APrivateServerCarriesTheInputsAndALoopThroughTheProgram)
{
    PrivateJackServer jack;
    ASSERT_TRUE (jack.IsRunning()) << jack.Why();

    {
        SCOPED_TRACE ("the device passes its inputs through");
        InputsPassThroughTheDevice();
    }

    {
        SCOPED_TRACE ("a loop plays back through the host");
        ALoopPlaysBackThroughTheHost();
    }

    {
        SCOPED_TRACE ("the server restarts and the loop plays on");
        ALoopPlaysOnAfterTheServerRestarts (jack);
    }

    {
        SCOPED_TRACE ("a server started after the host is picked up");
        AServerStartedAfterTheHostIsPickedUp (jack);
    }

    {
        SCOPED_TRACE ("a server that does not answer holds nothing up");
        AServerThatDoesNotAnswerHoldsNothingUp (jack);
    }

    {
        SCOPED_TRACE ("the device that ran is saved while a check waits");
        TheDeviceThatRanIsSavedWhileACheckWaits (jack);
    }

    {
        SCOPED_TRACE ("a host gone while its check waits opens nothing");
        AHostGoneWhileItsCheckWaitsOpensNothing (jack);
    }

    {
        SCOPED_TRACE ("checks leave no client on the server");
        ChecksLeaveNoClientOnTheServer();
    }

#ifdef TORNAVEL_PROGRAM
    {
        SCOPED_TRACE ("the program quits while the server does not answer");
        TheProgramQuitsWhileTheServerDoesNotAnswer (jack);
    }

    {
        SCOPED_TRACE ("the JACK library stays off the terminal without a server");
        TheLibraryStaysOffTheTerminalWithoutAServer (jack);
    }
#endif
}
} // namespace
} // namespace Work
