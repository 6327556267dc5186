#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/looper/LooperHarness.h"
#include "support/ManualAudioDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace Work::Testing
{
/** A stopped looper holding a main loop on channel 0, with loop division 2. Only one
    harness may live at a time: each installs the global audio-data pool. */
inline std::unique_ptr<LooperHarness> StoppedWithMainLoop()
{
    auto harness = std::make_unique<LooperHarness>();
    harness->settings.loopDivision = 2;
    harness->RecordMainLoop (20);
    harness->StartStop();
    harness->Run (20);
    EXPECT_FALSE (harness->looper->IsPlaying());
    return harness;
}

/** The codes of the notifications of the next blocks. */
inline std::vector<int> CodesOfBlocks (LooperHarness& harness, int blocks)
{
    harness.Run (blocks);
    std::vector<int> codes;

    for (size_t b = harness.notifications.size() - (size_t) blocks; b < harness.notifications.size(); ++b)
        for (auto& n : harness.notifications[b])
            codes.push_back (n.code);

    return codes;
}

/** The program's audio device opened on a manual test device, whose blocks a test
    runs one at a time (the pre-audio clients run first in each). */
class OpenedAudioDevice
{
public:
    OpenedAudioDevice()
    {
        auto type =
            std::make_unique<ManualAudioDeviceType> (std::vector<ManualDeviceProfile> { ManualDeviceProfile() });
        manualType = type.get();
        device.GetDeviceManager().addAudioDeviceType (std::move (type));
        device.SetServerCheck ([] { return false; }, Testing::refusalWaitMs); // no server: refused at once
        EXPECT_EQ (device.Open (2, 2, 4096, false), juce::String());

        // A running device: its first block, which drops what was queued before it, is past.
        RunBlock();
    }

    ~OpenedAudioDevice() { device.Close(); }

    /** One block of 64 samples through the device's callback. */
    void RunBlock()
    {
        if (auto* live = manualType->GetDevice())
            live->Pump (64);
    }

    AudioDevice device { nullptr };

private:
    ManualAudioDeviceType* manualType = nullptr;
};
} // namespace Work::Testing
