// Opens a real JACK device through the audio device and the audio host. The test starts a private
// JACK server (dummy driver, 48 kHz, 256-sample periods) under a name of its own,
// so it neither needs nor disturbs any other server, and stops it at the end.
// A probe client plays a sine into the program's input ports and captures its
// output ports; the program's audio client passes its inputs through.

#include "core/NowMs.h"
#include "engine/audio/AudioDevice.h"
#include "engine/looper/EngineSettings.h"
#include "engine/mixer/GainTables.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/TornavelLooper.h"
#include "engine/loops/Part.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Work
{
namespace
{
constexpr const char* probeName = "tornavel-probe";
constexpr float amplitude = 0.5f;
constexpr double frequency = 375.0; // a whole number of periods in every 256 samples at 48 kHz

/** A JACK client with two outputs playing a sine and two inputs it records. */
class Probe
{
public:
    bool Open()
    {
        client = jack_client_open (probeName, JackNoStartServer, nullptr);

        if (client == nullptr)
            return false;

        for (int c = 0; c < 2; ++c)
        {
            const auto n = std::to_string (c + 1);
            outs[c] = jack_port_register (client, ("play_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            ins[c] = jack_port_register (client, ("capture_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }

        captured.assign (48000 * 4, 0.0f);
        jack_set_process_callback (client, Process, this);
        return jack_activate (client) == 0;
    }

    ~Probe()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    /** Whether the server has a port of this full name ("client:port"). */
    bool HasPort (const char* name) const { return jack_port_by_name (client, name) != nullptr; }

    /** Plays the sine, or silence. */
    void SetPlaying (bool on) { playing.store (on); }

    /** Samples of the program's first output captured so far (a copy). */
    std::vector<float> Captured() const
    {
        const size_t n = capturedCount.load();
        return { captured.begin(), captured.begin() + (long) n };
    }

private:
    static int Process (jack_nframes_t n, void* arg)
    {
        auto& probe = *static_cast<Probe*> (arg);

        for (int c = 0; c < 2; ++c)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (probe.outs[c], n));

            for (jack_nframes_t i = 0; i < n; ++i)
                out[i] = (c == 0 ? amplitude : -amplitude) *
                         (float) std::sin (2.0 * M_PI * frequency * (double) (probe.played + i) / 48000.0);
        }

        probe.played += n;

        const auto* in = static_cast<const float*> (jack_port_get_buffer (probe.ins[0], n));
        size_t count = probe.capturedCount.load (std::memory_order_relaxed);

        for (jack_nframes_t i = 0; i < n && count < probe.captured.size(); ++i)
            probe.captured[count++] = in[i];

        probe.capturedCount.store (count, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* outs[2] = {};
    jack_port_t* ins[2] = {};
    uint64_t played = 0;
    std::atomic<bool> playing { true };
    std::vector<float> captured;
    std::atomic<size_t> capturedCount { 0 };
};

/** A JACK server of our own, started when jackd is installed and stopped with
    SIGTERM so that it removes its shared memory. It can be stopped and started
    again under the same name. */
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
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        const int error = posix_spawnp (&pid, "jackd", &actions, nullptr, const_cast<char**> (args), environ);
        posix_spawn_file_actions_destroy (&actions);

        if (error != 0)
        {
            pid = 0;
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
    }

    void Stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }

        pid = 0;
        running = false;
    }

    bool IsRunning() const { return running; }

private:
    const std::string name;
    pid_t pid = 0;
    bool running = false;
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
        AudioDevice device (&userSettings, nullptr);
        device.AddAudioCallbackClient (&client);
        ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());

        auto* opened = device.GetDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (opened, nullptr);
        EXPECT_EQ (opened->getTypeName(), "JACK");
        EXPECT_EQ (opened->getName(), probeName);

        // A patchbay shows the program under its own name, with the framework's port names.
        for (auto* port : { "Tornavel:in_1", "Tornavel:in_2", "Tornavel:out_1", "Tornavel:out_2" })
            EXPECT_TRUE (probe.HasPort (port)) << port;

        // Half a second of audio at least, and enough blocks for the rate estimate.
        for (int wait = 0; wait < 100 && (client.blocks.load() < 120 || probe.Captured().size() < 24000); ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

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

/** The audio host: a loop recorded through posted commands plays back. */
void ALoopPlaysBackThroughTheHost()
{
    Probe probe;
    ASSERT_TRUE (probe.Open());

    Testing::ScopedDataPool pool (32u << 20);
    ASSERT_TRUE (PanTable::CreateInstance());
    ASSERT_TRUE (VolumeTable::CreateInstance());
    ASSERT_TRUE (BalanceTable::CreateInstance());
    const float gain = VolumeTable::GetInstance()[127] * PanTable::GetInstance()[64];

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::PropertySet userSettings;
    const auto state = ProbeDeviceState();
    userSettings.setValue (AudioDevice::GetDeviceStateKey(), &state);
    EngineSettings settings;
    settings.latencyCompensationMs = 0;

    std::vector<float> captured;
    {
        MainAudio host (&userSettings, nullptr, settings);
        host.CreateLooper (2, false, 8, 1);
        host.Start();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_EQ (host.GetSampleRate(), 48000u);

        auto waitMs = [] (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };
        auto now = [] { return (uint32_t) NowMs(); };
        auto* looper = host.GetLooper();

        waitMs (200);
        ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, now(), 0));
        waitMs (400);
        ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, now(), 0));
        waitMs (200);

        // From here on the inputs are silent: whatever sounds comes from the loop.
        probe.SetPlaying (false);
        waitMs (200);
        const size_t silentFrom = probe.Captured().size();
        waitMs (600);
        captured = probe.Captured();
        captured.erase (captured.begin(), captured.begin() + (long) silentFrom);
        host.Stop();
        host.DestroyLooper();
    }

    BalanceTable::DestroyInstance();
    VolumeTable::DestroyInstance();
    PanTable::DestroyInstance();

    // The loop plays the recorded sine at the centre pan gain; its declick ramps and
    // an occasional lost period on a busy machine aside.
    const size_t periods = captured.size() / 256;
    ASSERT_GE (periods, 50u);
    EXPECT_GE (PeriodsAtLevel (captured, periods, amplitude * gain), periods * 7 / 10);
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

/** The server stops and starts again: the host reopens its device by itself and
    the loop recorded before plays on. */
void ALoopPlaysOnAfterTheServerRestarts (PrivateJackServer& jack)
{
    auto probe = std::make_unique<Probe>();
    ASSERT_TRUE (probe->Open());

    Testing::ScopedDataPool pool (32u << 20);
    ASSERT_TRUE (PanTable::CreateInstance());
    ASSERT_TRUE (VolumeTable::CreateInstance());
    ASSERT_TRUE (BalanceTable::CreateInstance());
    const float gain = VolumeTable::GetInstance()[127] * PanTable::GetInstance()[64];

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::PropertySet userSettings;
    const auto state = ProbeDeviceState();
    userSettings.setValue (AudioDevice::GetDeviceStateKey(), &state);
    EngineSettings settings;
    settings.latencyCompensationMs = 0;

    std::vector<float> captured;
    int64_t backAfterMs = -1;
    {
        MainAudio host (&userSettings, nullptr, settings);
        host.CreateLooper (2, false, 8, 1);
        host.Start();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        ASSERT_TRUE (host.GetAudioDevice().IsRunning());

        auto waitMs = [] (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };
        auto now = [] { return (uint32_t) NowMs(); };
        auto* looper = host.GetLooper();

        waitMs (200);
        ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, now(), 0));
        waitMs (400);
        ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, now(), 0));
        waitMs (200);
        ASSERT_TRUE (looper->GetCurrentPart().HasMainLoopFinished());

        probe.reset();
        jack.Stop();
        ASSERT_TRUE (TickUntil (host, 5000, [&] { return host.IsDeviceLost(); }));
        EXPECT_FALSE (host.GetAudioDevice().IsRunning());

        // REC pressed while the server is away.
        ASSERT_TRUE (looper->PostPunchInOut (0, 1, 0, now(), 0));

        jack.Start();
        ASSERT_TRUE (jack.IsRunning());
        probe = std::make_unique<Probe>();
        probe->SetPlaying (false);
        ASSERT_TRUE (probe->Open());

        const auto restarted = NowMs();
        ASSERT_TRUE (
            TickUntil (host, 10000, [&] { return !host.IsDeviceLost() && host.GetAudioDevice().IsRunning(); }));
        backAfterMs = NowMs() - restarted;

        // The program's ports are connected to the probe again once the device runs.
        waitMs (300);
        const size_t from = probe->Captured().size();
        waitMs (600);
        captured = probe->Captured();
        captured.erase (captured.begin(), captured.begin() + (long) from);
        EXPECT_FALSE (looper->GetCurrentPart().GetRecordingTable().IsRecording());
        host.Stop();
        host.DestroyLooper();
    }

    probe.reset();
    BalanceTable::DestroyInstance();
    VolumeTable::DestroyInstance();
    PanTable::DestroyInstance();

    // Reopened within two tries of the restart.
    EXPECT_LE (backAfterMs, 2 * MainAudio::reopenIntervalMs + 1000);

    const size_t periods = captured.size() / 256;
    ASSERT_GE (periods, 50u);
    EXPECT_GE (PeriodsAtLevel (captured, periods, amplitude * gain), periods * 7 / 10);
}

// One test with one private server: servers started side by side by test processes
// running in parallel disturb each other.
TEST (AudioDeviceJackTest, APrivateServerCarriesTheInputsAndALoopThroughTheProgram)
{
    PrivateJackServer jack;

    if (!jack.IsRunning())
        GTEST_SKIP() << "jackd is not available";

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
}
} // namespace
} // namespace Work
