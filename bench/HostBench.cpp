// The whole audio callback under a full load, and the looper's share of it: eight
// loops playing (a main loop and seven secondary loops of one second), both inputs
// recording into a further loop on channels 0 and 1, the mixer, the twelve level
// meters the program registers and input thru, at 48 kHz. One iteration is one
// block; scripts/bench turns the time per block into the fraction of the block's
// real-time budget.

#include "engine/audio/AudioCallbackThread.h"
#include "engine/rig/EngineRig.h"
#include "engine/audio/LevelMeterState.h"
#include "engine/looper/TornavelLooper.h"
#include "engine/loops/Part.h"
#include "engine/loops/SecondaryLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Work;

namespace
{
constexpr int sampleRate = 48000;
constexpr int inputCount = EngineRig::inputCount, loopChannelCount = EngineRig::loopChannelCount;
constexpr int blocksPerRun = 20000;

/** The audio host with the program's configuration, brought block by block to the
    load described at the top. */
class LoadedHost
{
public:
    explicit LoadedHost (int blockSizeToUse) : blockSize (blockSizeToUse)
    {
        rig.Settings().latencyCompensationMs = 0;
        rig.Settings().inputThru = true;
        looper->SetAudioDevice (&host.GetAudioDevice(), 0, 0, (uint32_t) sampleRate);

        for (int c = 0; c < loopChannelCount; ++c)
            loopChannels[c] = host.GetLoopChannels()[c];

        for (auto& meter : inputMeters)
            host.AddInputMeter (&meter);

        for (auto& meter : loopMeters)
            host.AddLoopChannelMeter (&meter);

        for (auto& meter : outputMeters)
            host.AddOutputMeter (&meter);

        // One second of each input sine, with a block more so that every block is contiguous.
        for (int c = 0; c < inputCount; ++c)
        {
            const double frequency = c == 0 ? 440.0 : 220.0, amplitude = c == 0 ? 0.5 : 0.25;
            inputs[c].resize ((size_t) (sampleRate + blockSize));

            for (size_t i = 0; i < inputs[c].size(); ++i)
                inputs[c][i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) i / sampleRate));
        }

        for (int c = 0; c < 2; ++c)
        {
            outputs[c].resize ((size_t) blockSize);
            outputPointers[c] = outputs[c].data();
        }

        Load();
    }

    /** Eight loop channels playing and the two inputs recording. */
    bool IsLoaded() const
    {
        const auto& part = looper->GetCurrentPart();
        int playing = part.GetMainLoop() != nullptr ? 1 : 0;

        for (const auto* loop = part.GetSecondaryLoops(); loop != nullptr; loop = loop->next)
            playing += loop->IsRecording() ? 0 : 1;

        const auto& table = part.GetRecordingTable();
        return looper->IsPlaying() && playing == loopChannelCount && table.GetCount() == 1 &&
               table.GetEntry (0).channels == 2;
    }

    /** One block as the audio device runs it: the outputs zeroed, then the host. */
    void HostBlock()
    {
        NextBlockSetUp();

        for (auto* out : outputPointers)
            std::fill (out, out + blockSize, 0.0f);

        host.AudioCallback (inputPointers, outputPointers, blockSize, &info);
        DrainLooperRings();
    }

    /** One block of the looper alone, on the host's loop buffers (which only the host
        clears, so here the loops keep adding into them). */
    void LooperBlock()
    {
        NextBlockSetUp();
        looper->Process (inputPointers, loopChannels, blockSize, &info);
        DrainLooperRings();
    }

private:
    void Load()
    {
        const int loopBlocks = sampleRate / blockSize;

        Post ([] (TornavelLooper& l, uint32_t t) { return l.PostPunchInOut (0, 1, 0, t, 0); });
        Run (loopBlocks);
        Post ([] (TornavelLooper& l, uint32_t t) { return l.PostPunchInOut (0, 1, 0, t, 0); });
        Run (2);

        // Each secondary loop is recorded over its whole length, so it plays audio throughout.
        for (int channel = 1; channel < loopChannelCount; ++channel)
        {
            Post ([] (TornavelLooper& l, uint32_t t) { return l.PostPunchInOut (0, 1, 0, t, 0); });
            Run (loopBlocks + 1);
            Post ([] (TornavelLooper& l, uint32_t t) { return l.PostPunchInOut (0, 1, 0, t, 0); });
            Run (2);
        }

        // Both inputs record into one more loop on channels 0 and 1.
        Post ([] (TornavelLooper& l, uint32_t t) { return l.PostSelectLoopChannel (0, t, 0); });
        Run (1);
        Post ([] (TornavelLooper& l, uint32_t t) { return l.PostPunchInOut (0, 2, 0, t, 0); });
        Run (loopBlocks + 1);
    }

    template <typename Poster>
    void Post (Poster poster)
    {
        const ScopedAudioCallbackThread audioThread;
        poster (*looper, (uint32_t) BlockTimeMs());
    }

    void Run (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            HostBlock();
    }

    int64_t BlockTimeMs() const { return block * blockSize * 1000 / sampleRate; }

    void NextBlockSetUp()
    {
        const auto offset = (size_t) (block * blockSize % sampleRate);

        for (int c = 0; c < inputCount; ++c)
            inputPointers[c] = inputs[c].data() + offset;

        info.blockTimeMs = BlockTimeMs();
        info.sampleRate = (float) sampleRate;
        ++block;
    }

    /** What the user interface does on the message thread. */
    void DrainLooperRings()
    {
        while (looper->GetNextNotification() != nullptr || looper->GetNextSnapshot() != nullptr ||
               looper->GetNextTextMessage() != nullptr || looper->GetNextNotice() != nullptr)
            continue;
    }

    const int blockSize;
    EngineRig rig { 64u << 20 };
    MainAudio& host = rig.Host();
    TornavelLooper* looper = &rig.Looper();
    LevelMeterState inputMeters[inputCount], loopMeters[loopChannelCount], outputMeters[2];
    std::vector<float> inputs[inputCount], outputs[2];
    const float* inputPointers[inputCount] {};
    float* outputPointers[2] {};
    float* loopChannels[loopChannelCount] {};
    AudioTimeInfo info;
    int64_t block = 0;
};

template <void (LoadedHost::*runBlock)()>
void MeasureBlocks (benchmark::State& state)
{
    auto loaded = std::make_unique<LoadedHost> ((int) state.range (0));

    if (!loaded->IsLoaded())
    {
        state.SkipWithError ("the looper did not reach eight playing loops and two recording channels");
        return;
    }

    const ScopedAudioCallbackThread audioThread;

    for (auto _ : state)
        ((*loaded).*runBlock)();

    state.SetItemsProcessed (state.iterations() * state.range (0));
}

/** The host's AudioCallback: looper, input meters, mixer, loop meters, bus, output meters, input thru. */
void HostCallback (benchmark::State& state) { MeasureBlocks<&LoadedHost::HostBlock> (state); }

/** TornavelLooper::Process alone under the same load. */
void LooperProcess (benchmark::State& state) { MeasureBlocks<&LoadedHost::LooperBlock> (state); }
} // namespace

BENCHMARK (HostCallback)->Arg (64)->Arg (256)->Arg (512)->Iterations (blocksPerRun);
BENCHMARK (LooperProcess)->Arg (64)->Arg (256)->Arg (512)->Iterations (blocksPerRun);
