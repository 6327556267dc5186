#pragma once

#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/EngineSettings.h"
#include "engine/looper/LooperMixerLink.h"
#include "engine/looper/TornavelLooper.h"
#include "support/DataPoolFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Work::Testing
{
/** Records what the looper asks of the mixer. */
class FakeMixerLink : public LooperMixerLink
{
public:
    int GetBusCount() const override { return busCount; }
    void SetActiveOutputs (int channel, uint32_t outputs) override { activeOutputs[channel] = outputs; }
    void SetBusToMain (int bus, bool on) override { toMainCalls.push_back ({ bus, on }); }

    int busCount = 1;
    uint32_t activeOutputs[32] {};
    std::vector<std::pair<int, bool>> toMainCalls;
};

/**
    A looper (2 inputs, 8 mono loop channels) driven block by block with synthetic
    input, as the audio host would. Every block's notifications, texts and last
    snapshot are kept for the test to inspect.
*/
class LooperHarness
{
public:
    explicit LooperHarness (int blockSize = 256, float rate = 48000.0f, int inputLatency = 0, int outputLatency = 0) :
        bs (blockSize), sampleRate (rate)
    {
        settings.latencyCompensationMs = 0;
        looper = std::make_unique<TornavelLooper> (2, 8, false, settings);
        looper->SetAudioDevice (nullptr, inputLatency, outputLatency, (uint32_t) rate);
        looper->SetMixerLink (&mixer);

        for (auto& c : inputs)
            c.assign (4096, 0.0f);

        for (auto& c : outputs)
            c.assign (4096, 0.0f);
    }

    /** The time of the block that runs next, in ms (from an arbitrary start well above 0). */
    int64_t Now() const { return 1000000 + block * bs * 1000 / (int64_t) sampleRate; }
    uint32_t At (int64_t offsetMs) const { return (uint32_t) (Now() + offsetMs); }

    /** Runs blocks with every input sample set to value. */
    void Run (int blocks = 1, float value = 1.0f)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (auto& c : inputs)
                std::fill (c.begin(), c.end(), value);

            if (signal)
                for (auto& c : inputs)
                    for (int64_t i = 0; i < bs; ++i)
                        c[(size_t) i] = signal (sample + i);

            for (auto& c : outputs)
                std::fill (c.begin(), c.end(), 0.0f);

            const float* in[2] = { inputs[0].data(), inputs[1].data() };
            float* out[8];

            for (int c = 0; c < 8; ++c)
                out[c] = outputs[c].data();

            AudioTimeInfo info;
            info.blockTimeMs = Now();
            info.sampleRate = sampleRate;

            {
                ScopedAudioCallbackThread audioThread;
                looper->Process (in, out, bs, &info);
            }

            notifications.emplace_back();
            texts.emplace_back();

            while (auto* n = looper->GetNextNotification())
                notifications.back().push_back (*n);

            while (auto* t = looper->GetNextTextMessage())
                texts.back().push_back (t->text);

            while (auto* s = looper->GetNextSnapshot())
                snapshot = *s;

            ++block;
            sample += bs;
        }
    }

    /** Posts as a button does, on the audio thread. */
    template <typename Function>
    bool Post (Function&& post)
    {
        ScopedAudioCallbackThread audioThread;
        return post (*looper);
    }

    bool PunchInOut (int input, int64_t offsetMs = 0, int cursor = 0)
    {
        return Post ([&] (TornavelLooper& l) { return l.PostPunchInOut (input, 1, cursor, At (offsetMs), 0); });
    }

    bool StartStop (int64_t offsetMs = 0)
    {
        return Post ([&] (TornavelLooper& l) { return l.PostStartStop (At (offsetMs), 0); });
    }

    bool Command (int code, int a1 = 0, int a2 = 0, int a3 = 0, int64_t offsetMs = 0)
    {
        return Post ([&] (TornavelLooper& l) { return l.PostCommand ({ code, a1, a2, a3, At (offsetMs), 0 }); });
    }

    /** Notification codes of the last block. */
    std::vector<int> LastCodes() const
    {
        std::vector<int> codes;

        for (const auto& n : notifications.back())
            codes.push_back (n.code);

        return codes;
    }

    std::vector<std::string> LastTexts() const { return texts.back(); }

    uint32_t Word (int w) const { return snapshot.words[w]; }
    int Cursor() const { return looper->GetCursors().GetCursorChannel (0); }

    /** A main loop recorded from input 0 on channel 0 over the given blocks. */
    void RecordMainLoop (int blocks)
    {
        PunchInOut (0);
        Run (blocks);
        PunchInOut (0);
        Run (4);
    }

    ScopedDataPool pool { 16u << 20 };
    EngineSettings settings;
    FakeMixerLink mixer;
    std::unique_ptr<TornavelLooper> looper;
    int64_t bs;
    float sampleRate;
    int64_t block = 0;
    int64_t sample = 0; ///< the first sample of the block that runs next

    /** When set, the input samples of both inputs (by sample number) in place of Run's value. */
    std::function<float (int64_t)> signal;
    std::vector<float> inputs[2], outputs[8];
    std::vector<std::vector<TornavelLooper::Notification>> notifications;
    std::vector<std::vector<std::string>> texts;
    TornavelLooper::GuiSnapshot snapshot {};
};
} // namespace Work::Testing
