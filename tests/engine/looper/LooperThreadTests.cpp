#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/EngineSettings.h"
#include "engine/looper/TornavelLooper.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Work;

TEST (LooperThreads, MessageAndAudioThreadsPostWhileBlocksRun)
{
    Testing::ScopedDataPool pool (1u << 20);
    EngineSettings settings;
    TornavelLooper looper (2, 8, false, settings);
    looper.SetAudioDevice (nullptr, 0, 0, 48000);

    constexpr int blocks = 3000, messagePosts = 3000;
    std::atomic<bool> messageDone { false };
    std::atomic<int64_t> blocksRun { 0 };
    std::vector<float> inputs[2], outputs[8];

    for (auto& c : inputs)
        c.assign (64, 0.0f);

    for (auto& c : outputs)
        c.assign (64, 0.0f);

    auto runBlock = [&] (int64_t b)
    {
        const float* in[2] = { inputs[0].data(), inputs[1].data() };
        float* out[8];

        for (int c = 0; c < 8; ++c)
            out[c] = outputs[c].data();

        AudioTimeInfo info;
        info.blockTimeMs = b;
        info.sampleRate = 48000.0f;
        looper.Process (in, out, 64, &info);
    };

    std::thread audio (
        [&]
        {
            ScopedAudioCallbackThread audioThread;

            for (int64_t b = 0; b < blocks || !messageDone; ++b, ++blocksRun)
            {
                looper.PostSolo ((int) (b % 8), 2);
                runBlock (b);
            }
        });

    // The message thread posts mute toggles and consumes what the audio thread
    // reports. It goes on consuming until the audio thread has run its blocks: the
    // posts alone may all be done before the first block runs.
    int notifications = 0, snapshots = 0;
    TornavelLooper::GuiSnapshot lastSnapshot {};

    auto drain = [&]
    {
        while (looper.GetNextNotification() != nullptr)
            ++notifications;

        while (auto* s = looper.GetNextSnapshot())
        {
            lastSnapshot = *s;
            ++snapshots;
        }
    };

    for (int i = 0; i < messagePosts || blocksRun < blocks;)
    {
        if (i < messagePosts && looper.PostMute (i % 5, 2))
            ++i;

        drain();
    }

    messageDone = true;
    audio.join();
    const int64_t threadedBlocks = blocksRun;
    drain(); // room in the snapshot ring for the blocks below

    {
        ScopedAudioCallbackThread audioThread;

        for (int b = 0; b < 4; ++b)
            runBlock (threadedBlocks + b);
    }

    drain();

    // Every toggle ran exactly once: 3000 mute toggles over 5 channels are 600 each.
    uint32_t expectedSolo = 0;

    for (int64_t b = 0; b < threadedBlocks; ++b)
        expectedSolo ^= 1u << (b % 8);

    EXPECT_EQ (looper.GetMuteMask(), 0u);
    EXPECT_EQ (looper.GetSoloMask(), expectedSolo);

    // Reports crossed while both threads ran, and the newest snapshot tells the
    // final state (the rings may drop old records, never reorder them).
    EXPECT_GT (snapshots, 0);
    EXPECT_GT (notifications, 0);
    EXPECT_EQ (lastSnapshot.words[TornavelLooper::SnapshotMuteMask], 0u);
    EXPECT_EQ (lastSnapshot.words[TornavelLooper::SnapshotSoloMask], expectedSolo);
}
