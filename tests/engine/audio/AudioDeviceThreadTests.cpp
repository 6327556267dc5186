/*
 * Checks that holding a CallbackDisabler::ScopedDisable keeps a device's audio callback out. A
 * second thread pumps a manual device in 64-sample blocks. Meanwhile the test runs 200 rounds: in
 * each it takes the hold, reads the client's plain block counter, yields, and checks that the
 * counter has not moved before it adds 1000. Only the hold orders the test's writes with the audio
 * thread's increments.
 */
#include "engine/audio/AudioDevice.h"
#include "support/ManualAudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Work
{
namespace
{
/** Writes plain, unsynchronised state on the audio thread, as the looper does. */
struct BusyClient : public AudioCallbackClient
{
    void AudioCallback (const float**, float** outputs, int numSamples, const AudioTimeInfo*) override
    {
        ++blocks;

        for (int i = 0; i < numSamples; ++i)
            outputs[0][i] = (float) blocks;
    }

    int64_t blocks = 0; // guarded only by the device's callback disabler
};

TEST (AudioDeviceThreadTests, AScopedDisableWaitsForTheRunningBlockAndKeepsLaterOnesOut)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::PropertySet userSettings;
    AudioDevice device (&userSettings);
    auto type = std::make_unique<Testing::ManualAudioDeviceType> (std::vector<Testing::ManualDeviceProfile> { {} });
    auto* manualType = type.get();
    device.GetDeviceManager().addAudioDeviceType (std::move (type));
    device.SetServerCheck ([] { return false; }, Testing::refusalWaitMs); // no server: refused at once
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());

    BusyClient client;
    device.AddAudioCallbackClient (&client);

    std::atomic<bool> stop { false };
    std::thread audioThread (
        [&]
        {
            while (!stop.load())
                manualType->GetDevice()->Pump (64);
        });

    for (int round = 0; round < 200; ++round)
    {
        const CallbackDisabler::ScopedDisable hold (device);
        const int64_t seen = client.blocks;
        std::this_thread::yield();
        ASSERT_EQ (client.blocks, seen) << "a block ran while the callback was held out";
        // Each round adds 1000, so after 200 rounds the counter is at least 200 * 1000, however
        // many blocks ran between holds. A write lost to an unguarded block would leave it lower.
        client.blocks = seen + 1000;
    }

    stop.store (true);
    audioThread.join();
    EXPECT_GE (client.blocks, 200 * 1000);
    device.Close();
}
} // namespace
} // namespace Work
