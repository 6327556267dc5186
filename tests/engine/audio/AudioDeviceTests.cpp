/*
 * Exercises AudioDevice through a ManualAudioDeviceType, whose device the tests either pump by
 * hand or bypass by calling the JUCE IO callback directly with chosen channel counts. The
 * AudioDeviceTests fixture installs that type, refuses every audio-server check and opens 2 in, 2
 * out with blocks of up to 4096 samples. Derived fixtures override Profiles() to change the list
 * of devices. RecordingClient keeps what the last block handed it, so each test can check padding,
 * silence, ordering and timing from the client's side. ScopedFakeClock replaces the time source
 * for the clock tests and always restores it.
 */
#include "core/NowMs.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/audio/AudioDevice.h"
#include "support/ManualAudioDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace Work
{
namespace
{
using Testing::ManualAudioDeviceType;
using Testing::ManualDeviceProfile;

/** A client that records what each block showed it and can act on the outputs. */
struct RecordingClient : public AudioCallbackClient, public PreAudioCallbackClient
{
    // Compared with calls to show whether a block skipped the pre-block step as well.
    void PreAudioCallback() override { ++preCalls; }

    void AudioCallback (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) override
    {
        ++calls;
        sawAudioThread = IsAudioCallbackThread();
        lastInfo = *info;
        lastInputs[0] = inputs[0];
        lastInputs[1] = inputs[1];
        lastOutputs[0] = outputs[0];
        lastOutputs[1] = outputs[1];
        // Indexes the last sample, which is safe because no block of 0 samples reaches a client;
        // it shows whether the device zeroed the buffers before the client ran.
        outputsOnEntry[0] = outputs[0][numSamples - 1];
        outputsOnEntry[1] = outputs[1][numSamples - 1];

        // Runs after the recording, so the recorded values are what the device passed in, not what
        // the action wrote.
        if (action)
            action (inputs, outputs, numSamples);
    }

    int calls = 0, preCalls = 0;
    bool sawAudioThread = false;
    AudioTimeInfo lastInfo;
    const float* lastInputs[2] = {};
    float* lastOutputs[2] = {};
    float outputsOnEntry[2] = {};
    std::function<void (const float**, float**, int)> action;
};

// Fills both of the program's outputs with 1.0, so a test can see which device buffers received
// the client's output.
void WriteOnes (const float**, float** outputs, int numSamples)
{
    for (int c = 0; c < 2; ++c)
        std::fill_n (outputs[c], numSamples, 1.0f);
}

/** The audio device with a manual device type as its only type, opened 2 in, 2 out. */
class AudioDeviceTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called from SetUp rather than the constructor, so the virtual Profiles() resolves to a
        // derived fixture's override.
        auto type = std::make_unique<ManualAudioDeviceType> (Profiles());
        manualType = type.get();
        device.GetDeviceManager().addAudioDeviceType (std::move (type));
        // No audio server: every check is refused at once (waited for on a loaded machine too).
        device.SetServerCheck ([] { return false; }, Testing::refusalWaitMs);
    }

    virtual std::vector<ManualDeviceProfile> Profiles() const { return { ManualDeviceProfile() }; }

    void OpenWithClient()
    {
        // The clients are added only after a successful Open.
        ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
        device.AddPreAudioCallbackClient (&client);
        device.AddAudioCallbackClient (&client);
    }

    /** Calls the device callback directly with these device channel counts. */
    void Call (int numIns, int numOuts, int numSamples, float outputFill = 0.5f)
    {
        // Buffers have at least one sample, so a 0-sample call still passes valid pointers; inputs
        // hold 0.25 and outputs outputFill, so a test can tell whether the device zeroed or
        // overwrote them.
        ins.assign ((size_t) numIns, std::vector<float> ((size_t) std::max (1, numSamples), 0.25f));
        outs.assign ((size_t) numOuts, std::vector<float> ((size_t) std::max (1, numSamples), outputFill));
        std::vector<const float*> inPointers;
        std::vector<float*> outPointers;

        for (auto& c : ins)
            inPointers.push_back (c.data());

        for (auto& c : outs)
            outPointers.push_back (c.data());

        // Runs on the test thread with an empty callback context; ins and outs stay members so
        // tests can inspect them afterwards.
        device.audioDeviceIOCallbackWithContext (inPointers.data(), numIns, outPointers.data(), numOuts, numSamples,
                                                 {});
    }

    bool OutputsAre (float value) const
    {
        // Checks every sample of every device output, including outputs the program does not use.
        for (const auto& c : outs)
            for (float x : c)
                if (x != value)
                    return false;

        return true;
    }

    // Declared first, so JUCE is initialised before the device is built and shut down only after
    // it is destroyed, since members are destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::PropertySet userSettings;
    AudioDevice device { &userSettings };
    ManualAudioDeviceType* manualType = nullptr;
    RecordingClient client;
    std::vector<std::vector<float>> ins, outs;
};

TEST_F (AudioDeviceTests, ChannelListsArePaddedToTheProgramsCounts)
{
    OpenWithClient();
    client.action = WriteOnes;

    // One device output: the second output is a spare, zeroed again every block.
    Call (2, 1, 64);
    ASSERT_EQ (client.calls, 1);
    EXPECT_EQ (client.lastOutputs[0], outs[0].data());
    EXPECT_NE (client.lastOutputs[1], outs[0].data());
    Call (2, 1, 64);
    EXPECT_EQ (client.outputsOnEntry[0], 0.0f);
    EXPECT_EQ (client.outputsOnEntry[1], 0.0f);

    // Four device outputs: the two the program does not use stay zeroed.
    Call (2, 4, 64);
    EXPECT_EQ (outs[0][63], 1.0f);
    EXPECT_EQ (outs[1][63], 1.0f);
    EXPECT_EQ (outs[2], std::vector<float> (64, 0.0f));
    EXPECT_EQ (outs[3], std::vector<float> (64, 0.0f));

    // No device inputs: both inputs read silence.
    Call (0, 2, 64);
    ASSERT_NE (client.lastInputs[0], nullptr);
    ASSERT_NE (client.lastInputs[1], nullptr);
    EXPECT_EQ (client.lastInputs[0][0], 0.0f);
    EXPECT_EQ (client.lastInputs[1][63], 0.0f);

    Call (2, 2, 64);
    EXPECT_EQ (client.lastInputs[1], ins[1].data());
    // The flag is set only while the callback runs, never on the test thread afterwards.
    EXPECT_TRUE (client.sawAudioThread);
    EXPECT_FALSE (IsAudioCallbackThread());
}

TEST_F (AudioDeviceTests, OversizedEmptyAndHeldOutBlocksAreSilentAndReachNoClient)
{
    OpenWithClient();
    client.action = WriteOnes;

    // Exactly the size the device was opened with, so it still reaches the client.
    Call (2, 2, 4096);
    EXPECT_EQ (client.calls, 1);
    EXPECT_TRUE (OutputsAre (1.0f));

    struct Case
    {
        const char* name;
        int numSamples;
        bool hold;
    };

    const Case cases[] = { { "4097 samples", 4097, false }, { "0 samples", 0, false }, { "held out", 256, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.hold)
            device.Disable();

        // Every case fills the outputs with 0.5; neither calls nor preCalls may rise, so the
        // pre-block step is skipped too. A 0-sample call skips the silence check, since its
        // one-sample buffer is no part of a block.
        Call (2, 2, c.numSamples, 0.5f);
        EXPECT_EQ (client.calls, 1);
        EXPECT_EQ (client.preCalls, 1);

        if (c.numSamples > 0)
        {
            EXPECT_TRUE (OutputsAre (0.0f));
        }

        if (c.hold)
            device.Enable();
    }

    // A normal block afterwards reaches the client again, showing that no case left the device
    // stuck.
    Call (2, 2, 256);
    EXPECT_EQ (client.calls, 2);
    EXPECT_EQ (client.preCalls, 2);
}

TEST_F (AudioDeviceTests, ClientsAreCalledInOrderAndRemovedOnce)
{
    OpenWithClient();
    std::vector<int> order;
    RecordingClient second;
    client.action = [&] (const float**, float**, int) { order.push_back (1); };
    second.action = [&] (const float**, float**, int) { order.push_back (2); };
    device.AddAudioCallbackClient (&second);

    Call (2, 2, 16);
    // Clients run in the order they were added.
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));

    device.RemoveAudioCallbackClient (&client);
    // The second removal finds nothing and changes nothing; only the second client runs
    // afterwards.
    device.RemoveAudioCallbackClient (&client);
    Call (2, 2, 16);
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 2 }));
}

//==============================================================================
int64_t fakeNow = 0;

int64_t FakeClock() noexcept { return fakeNow; }

struct ScopedFakeClock
{
    // fakeNow is set before the hook is installed, so the first read already returns the start
    // value.
    explicit ScopedFakeClock (int64_t start)
    {
        fakeNow = start;
        SetClockForTesting (FakeClock);
    }

    // Restores the real clock even when an ASSERT returns from the test early.
    ~ScopedFakeClock() { SetClockForTesting (nullptr); }
};

/** A device whose nominal rate is 47000 Hz while its blocks arrive at 48000 Hz. */
class ClockTests : public AudioDeviceTests
{
protected:
    std::vector<ManualDeviceProfile> Profiles() const override
    {
        ManualDeviceProfile profile;
        profile.sampleRate = 47000.0;
        return { profile };
    }
};

TEST_F (ClockTests, BlockTimeAndRateAreMeasuredAfterSixtySixTimedBlocks)
{
    ScopedFakeClock clock (1000000);
    OpenWithClient();
    ASSERT_NE (manualType->GetDevice(), nullptr);

    // Each block carries 480 samples, so 10 ms steps amount to 48000 Hz against the nominal 47000.
    auto pump = [&] (int64_t advanceMs)
    {
        fakeNow += advanceMs;
        ASSERT_TRUE (manualType->GetDevice()->Pump (480));
    };

    // Four ignored blocks and 66 timed ones (callbacks 1 to 71) use the nominal rate
    // and the arrival time.
    for (int i = 1; i <= 71; ++i)
    {
        pump (10);
        ASSERT_EQ (client.lastInfo.sampleRate, 47000.0f) << "callback " << i;
        ASSERT_EQ (client.lastInfo.blockTimeMs, fakeNow) << "callback " << i;
        ASSERT_EQ (client.lastInfo.device, manualType->GetDevice());
    }

    // The 72nd callback is the first to report the measured rate: 480 samples every 10 ms gives
    // 48000.
    pump (10);
    EXPECT_NEAR (client.lastInfo.sampleRate, 48000.0f, 1.0f);
    EXPECT_EQ (client.lastInfo.blockTimeMs, fakeNow);

    // A late block is placed about halfway between the prediction and its arrival.
    pump (14);
    EXPECT_NEAR ((double) client.lastInfo.blockTimeMs, (double) (fakeNow - 2), 1.0);

    // A gap of 250 ms restarts the measurement.
    pump (250);
    EXPECT_EQ (client.lastInfo.sampleRate, 47000.0f);
    EXPECT_EQ (client.lastInfo.blockTimeMs, fakeNow);

    // Counting starts at 2 because the block after the gap was the first of the new measurement.
    for (int i = 2; i <= 71; ++i)
    {
        pump (10);
        ASSERT_EQ (client.lastInfo.sampleRate, 47000.0f) << "callback " << i << " after the gap";
        ASSERT_EQ (client.lastInfo.blockTimeMs, fakeNow);
    }

    pump (10);
    EXPECT_NEAR (client.lastInfo.sampleRate, 48000.0f, 1.0f);
}

TEST (CallbackClockTests, ABurstWithinOneMillisecondKeepsTheLastRateAndUsesTheArrivalTime)
{
    ScopedFakeClock fake (5000);
    CallbackClock clock;

    // A burst from the start: no slope at all, so no measured rate.
    for (int i = 0; i < 80; ++i)
        clock.Update (256, 48000.0f);

    EXPECT_FALSE (clock.HasMeasuredRate());
    EXPECT_EQ (clock.GetTime(), fakeNow);

    // 480 samples every 10 ms, a hundred times: enough for a measured rate of 48000.
    for (int i = 0; i < 100; ++i)
    {
        fakeNow += 10;
        clock.Update (480, 48000.0f);
    }

    ASSERT_TRUE (clock.HasMeasuredRate());
    const float rate = clock.GetSampleRate();
    EXPECT_NEAR (rate, 48000.0f, 1.0f);

    // A burst mixed into regular blocks never yields an implausible rate...
    for (int i = 0; i < 63; ++i)
    {
        clock.Update (480, 48000.0f);
        ASSERT_NEAR (clock.GetSampleRate(), 48000.0f, 4800.0f) << i;
    }

    // ...and a ring of one instant only keeps the last rate and the arrival time.
    const float lastRate = clock.GetSampleRate();
    clock.Update (480, 48000.0f);
    EXPECT_EQ (clock.GetSampleRate(), lastRate);
    EXPECT_EQ (clock.GetTime(), fakeNow);

    // A block of 0 samples also leaves the time at the arrival instant.
    clock.Update (0, 48000.0f);
    EXPECT_EQ (clock.GetTime(), fakeNow);
}

TEST_F (AudioDeviceTests, ALostDeviceLeavesTheLastNominalRateAndNoDevice)
{
    OpenWithClient();
    Call (2, 2, 64);
    ASSERT_NE (client.lastInfo.device, nullptr);

    // Removing the device closes it, yet a direct call to the callback still runs the client, with
    // no device and the last nominal rate of 48000.
    manualType->RemoveDevice ("Manual device");
    ASSERT_EQ (device.GetDeviceManager().getCurrentAudioDevice(), nullptr);

    Call (2, 2, 64);
    EXPECT_EQ (client.calls, 2);
    EXPECT_EQ (client.lastInfo.device, nullptr);
    EXPECT_EQ (client.lastInfo.sampleRate, 48000.0f);
}

/** Presses queued for the next block, as a widget's command object holds them. */
struct PressClient : public PreAudioCallbackClient
{
    // std::exchange hands over the queued count and resets it to 0, so each press is counted
    // exactly once, as executed or as dropped.
    void PreAudioCallback() override { executed += std::exchange (queued, 0); }
    void DiscardQueuedCommands() override { dropped += std::exchange (queued, 0); }

    int queued = 0, executed = 0, dropped = 0;
};

TEST_F (AudioDeviceTests, PressesQueuedWhileNoBlockRanAreDroppedAndOthersExecuted)
{
    PressClient presses;
    device.AddPreAudioCallbackClient (&presses);
    // Queued before Open: the first block after the start drops it, as the first case checks.
    presses.queued = 1;
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    auto* manual = manualType->GetDevice();

    struct Case
    {
        const char* name;
        std::function<void()> between; // runs after the press, before the block
        bool executed;
    };

    const Case cases[] = {
        { "the first block after the device started", [] {}, false },
        { "a plain block", [] {}, true },
        { "after the callback left and rejoined the running device",
          [&]
          {
              device.DetachFromDeviceManager();
              device.AttachToDeviceManager();
          },
          true },
        { "after blocks too large to run", [&] { manual->Pump (4097); }, false },
        { "after a held-out block",
          [&]
          {
              device.Disable();
              manual->Pump (64);
              device.Enable();
          },
          true },
    };

    // Each case queues one press, runs its between step and then a 64-sample block; exactly one of
    // executed and dropped must rise by one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int executed = presses.executed, dropped = presses.dropped;
        presses.queued = 1;
        c.between();
        ASSERT_TRUE (manual->Pump (64));
        EXPECT_EQ (presses.executed - executed, c.executed ? 1 : 0);
        EXPECT_EQ (presses.dropped - dropped, c.executed ? 0 : 1);
    }

    device.Close();
    device.RemovePreAudioCallbackClient (&presses);
}

TEST_F (AudioDeviceTests, OnlyStopsAndErrorsNobodyAskedForAreReportedAsLosses)
{
    OpenWithClient();
    EXPECT_TRUE (device.IsRunning());
    EXPECT_FALSE (device.TakeLossReport());

    // Leaving and rejoining the running device, as the host does on every change.
    device.DetachFromDeviceManager();
    device.AttachToDeviceManager();
    EXPECT_TRUE (device.IsRunning());
    EXPECT_FALSE (device.TakeLossReport());

    // The device reports an error and runs on.
    manualType->GetDevice()->SimulateError ("device error");
    // Reported once: taking the report clears it, and the device keeps running.
    EXPECT_TRUE (device.TakeLossReport());
    EXPECT_FALSE (device.TakeLossReport());
    EXPECT_TRUE (device.IsRunning());

    // The device closes itself from a thread of its own, as a JACK device does.
    manualType->GetDevice()->SimulateShutdown();
    // A self-initiated shutdown stops the device and also leaves a loss report.
    EXPECT_FALSE (device.IsRunning());
    EXPECT_TRUE (device.TakeLossReport());

    // Opening and closing on the message thread are asked for.
    device.Close();
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    EXPECT_TRUE (device.IsRunning());
    device.Close();
    EXPECT_FALSE (device.IsRunning());
    EXPECT_FALSE (device.TakeLossReport());
}

TEST_F (AudioDeviceTests, TheLastBlocksSizeAndInputCountAreKeptUntilTheNextStart)
{
    OpenWithClient();
    // Before any block the size reads 0 and the input count -1.
    EXPECT_EQ (device.GetLastBlockSize(), 0);
    EXPECT_EQ (device.GetLastInputCount(), -1);

    // 8192 is over the opened maximum, yet its size and input count are recorded all the same.
    Call (1, 2, 8192);
    EXPECT_EQ (device.GetLastBlockSize(), 8192);
    EXPECT_EQ (device.GetLastInputCount(), 1);

    device.Close();
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    EXPECT_EQ (device.GetLastBlockSize(), 0);
    EXPECT_EQ (device.GetLastInputCount(), -1);
}

TEST (AudioDeviceWithoutDevice, NoClientRunsBeforeTheDeviceIsOpened)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // Built with no user settings and never opened; the callback gets no inputs at all.
    AudioDevice device (nullptr);
    RecordingClient client;
    device.AddAudioCallbackClient (&client);

    float out[2][16] = {};
    float* outs[] = { out[0], out[1] };
    device.audioDeviceIOCallbackWithContext (nullptr, 0, outs, 2, 16, {});

    // Never opened: the channel lists are not prepared, so no client runs, and
    // nothing dereferences a missing device.
    EXPECT_EQ (client.calls, 0);
}

//==============================================================================
class TwoDeviceTests : public AudioDeviceTests
{
protected:
    std::vector<ManualDeviceProfile> Profiles() const override
    {
        ManualDeviceProfile second;
        second.name = "Second device";
        // The default profile, named "Manual device", comes first, so it opens by default.
        return { ManualDeviceProfile(), second };
    }
};

TEST_F (TwoDeviceTests, OpenAndCloseKeepTheChosenDeviceInTheUserSettings)
{
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    ASSERT_NE (device.GetDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (device.GetDeviceManager().getCurrentAudioDevice()->getName(), "Manual device");

    // Nothing was chosen: the device that ran is kept all the same.
    device.Close();
    // The setup is saved as XML under the device-state key, holding the device type, output device
    // name and rate.
    auto ran = userSettings.getXmlValue (AudioDevice::GetDeviceStateKey());
    ASSERT_NE (ran, nullptr);
    EXPECT_EQ (ran->getStringAttribute ("deviceType"), ManualAudioDeviceType::typeName);
    EXPECT_EQ (ran->getStringAttribute ("audioOutputDeviceName"), "Manual device");
    EXPECT_EQ (ran->getDoubleAttribute ("audioDeviceRate"), 48000.0);
    EXPECT_EQ (device.GetDeviceManager().getCurrentAudioDevice(), nullptr);

    {
        // The next start opens it, although another device is the default by then.
        juce::PropertySet nextSettings;
        nextSettings.setValue (AudioDevice::GetDeviceStateKey(), ran.get());
        ManualDeviceProfile otherDefault;
        otherDefault.name = "Other default";
        AudioDevice next (&nextSettings);
        next.SetServerCheck ([] { return false; }, Testing::refusalWaitMs); // no server: refused at once
        next.GetDeviceManager().addAudioDeviceType (
            std::make_unique<ManualAudioDeviceType> (std::vector { otherDefault, ManualDeviceProfile() }));
        ASSERT_EQ (next.Open (2, 2, 4096, false), juce::String());
        ASSERT_NE (next.GetDeviceManager().getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (next.GetDeviceManager().getCurrentAudioDevice()->getName(), "Manual device");
        next.Close();
    }

    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    auto setup = device.GetDeviceManager().getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = "Second device";
    // The second argument is JUCE's treatAsChosenDevice flag, so this choice is what Close saves.
    ASSERT_EQ (device.GetDeviceManager().setAudioDeviceSetup (setup, true), juce::String());
    device.Close();

    auto saved = userSettings.getXmlValue (AudioDevice::GetDeviceStateKey());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("audioOutputDeviceName"), "Second device");

    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    ASSERT_NE (device.GetDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (device.GetDeviceManager().getCurrentAudioDevice()->getName(), "Second device");
    ASSERT_TRUE (manualType->GetDevice()->Pump (64));
    device.Close();
}

class FailingDeviceTests : public AudioDeviceTests
{
protected:
    std::vector<ManualDeviceProfile> Profiles() const override
    {
        ManualDeviceProfile failing;
        failing.failOnOpen = true;
        return { failing };
    }
};

TEST_F (FailingDeviceTests, OpenReturnsTheFrameworksErrorText)
{
    const auto error = device.Open (2, 2, 4096, false);
    EXPECT_EQ (error, ManualDeviceProfile().openError);
    EXPECT_EQ (device.GetDeviceManager().getCurrentAudioDevice(), nullptr);

    // No device ran: a setup saved earlier stays for the next start.
    juce::XmlElement earlier ("DEVICESETUP");
    earlier.setAttribute ("audioOutputDeviceName", "Earlier device");
    userSettings.setValue (AudioDevice::GetDeviceStateKey(), &earlier);
    device.Close();
    auto kept = userSettings.getXmlValue (AudioDevice::GetDeviceStateKey());
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "Earlier device");
}

//==============================================================================
namespace DestructionOrder
{
// Set by the test before the device is destroyed and read by Deleter while that happens.
Testing::ManualAudioDevice* device = nullptr;
RecordingClient* client = nullptr;
int callsSeenByDeleter = -1;

// Called while the AudioDevice is being destroyed; it pumps the device once more and records how
// many blocks the client has seen so far.
void Deleter (MidiCommands::MidiGuiManager*)
{
    // The device has left the device manager: a block no longer reaches a client.
    device->Pump (64);
    callsSeenByDeleter = client->calls;
}
} // namespace DestructionOrder

TEST_F (AudioDeviceTests, TheMidiManagerIsDeletedAfterTheDeviceLeftTheDeviceManager)
{
    auto owned = std::make_unique<AudioDevice> (&userSettings);
    owned->SetServerCheck ([] { return false; }, Testing::refusalWaitMs); // no server: refused at once
    auto type = std::make_unique<ManualAudioDeviceType> (Profiles());
    auto* ownedType = type.get();
    owned->GetDeviceManager().addAudioDeviceType (std::move (type));
    ASSERT_EQ (owned->Open (2, 2, 4096, false), juce::String());
    owned->AddAudioCallbackClient (&client);

    // The deleter only receives this address and never reads through it, so any static object's
    // address will do.
    static int token;
    owned->SetMidiGuiManager (reinterpret_cast<MidiCommands::MidiGuiManager*> (&token), DestructionOrder::Deleter);
    EXPECT_EQ ((void*) owned->GetMidiGuiManager(), (void*) &token);

    DestructionOrder::device = ownedType->GetDevice();
    DestructionOrder::client = &client;
    ASSERT_TRUE (DestructionOrder::device->Pump (64));
    ASSERT_EQ (client.calls, 1);

    // Destroying the device runs Deleter; a count still at 1 shows that its last pump reached no
    // client.
    owned.reset();
    EXPECT_EQ (DestructionOrder::callsSeenByDeleter, 1);
}
} // namespace
} // namespace Work
