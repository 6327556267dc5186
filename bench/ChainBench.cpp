// Playing and overdubbing a long recorded loop, block by block, against plain
// loops over a flat array of the same size: out[i] += in[i] from the array for
// playing, and in place into it for overdubbing. The chain's cost per sample
// should stay close to those memory-bandwidth limits.

#include "core/MemorySystem.h"
#include "engine/pool/AudioBlock.h"
#include "engine/pool/DataMemory.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Work;

namespace
{
// loopSamples is 8,640,000 floats, which is exactly 33,750 blocks of 256. That is about 34.6 MB of
// samples, inside the 64 MiB reserved below.
constexpr uint32_t blockSize = 256;
constexpr uint32_t loopSamples = 48000 * 180; // three minutes at 48 kHz

/** A reserved pool holding one loop recorded in blocks of blockSize samples. */
struct RecordedLoop
{
    // The allocator and the pool instance are created before Reserve and destroyed in the reverse
    // order in the destructor, after the chain has been freed.
    RecordedLoop()
    {
        MemorySystem::CreateSystemAllocator();
        DataMemory::CreateInstance();
        DataMemory::GetInstance()->Reserve (64u << 20);

        std::vector<float> input (blockSize);
        float* channels[] = { input.data() };
        chain = AudioBlock::Create (nullptr, 1, 0, 0, false, nullptr, nullptr);

        for (uint32_t done = 0; done < loopSamples; done += blockSize)
        {
            for (uint32_t i = 0; i < blockSize; ++i)
                input[i] = (float) ((done + i) % 1000) * 0.001f;

            BlockSpan span;
            // Here the fourth argument is 0 on every block. ChainRead and ChainOverdub pass their
            // running position in that place.
            span.Set (channels, 0, blockSize, 0, 1);
            AudioBlock::Append (chain, span, nullptr);
        }
    }

    ~RecordedLoop()
    {
        AudioBlock::FreeChain (chain);
        DataMemory::DestroyInstance();
        MemorySystem::DestroyAllocator();
    }

    AudioBlock* chain = nullptr;
};

RecordedLoop& Loop()
{
    // Built on first use by whichever benchmark calls Loop first, so appending 33,750 blocks
    // happens outside any timed loop. The three benchmarks that call it share one loop, which
    // ChainOverdub keeps adding to.
    static RecordedLoop loop;
    return loop;
}

void PlainAdd (benchmark::State& state)
{
    std::vector<float> source (loopSamples, 0.5f), out (blockSize, 0.0f);
    uint32_t position = 0;

    for (auto _ : state)
    {
        const float* in = source.data() + position;

        for (uint32_t i = 0; i < blockSize; ++i)
            out[i] += in[i];

        benchmark::DoNotOptimize (out.data());
        // Because loopSamples is a multiple of 256, position runs 0, 256, … up to 8,639,744 and
        // then returns to 0.
        position = position + blockSize >= loopSamples ? 0 : position + blockSize;
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** The same, adding into the flat array in place: what overdubbing costs at best. */
void PlainOverdub (benchmark::State& state)
{
    // Adding 1.0e-6 keeps the stored values almost unchanged over many passes.
    std::vector<float> stored (loopSamples, 0.5f), in (blockSize, 1.0e-6f);
    uint32_t position = 0;

    for (auto _ : state)
    {
        float* out = stored.data() + position;

        for (uint32_t i = 0; i < blockSize; ++i)
            out[i] += in[i];

        benchmark::ClobberMemory();
        position = position + blockSize >= loopSamples ? 0 : position + blockSize;
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void ChainRead (benchmark::State& state)
{
    auto& loop = Loop();
    std::vector<float> out (blockSize, 0.0f);
    float* channels[] = { out.data() };
    AudioBlock* block = loop.chain;
    uint32_t position = 0;

    for (auto _ : state)
    {
        BlockSpan span;
        span.Set (channels, 0, blockSize, position, 1);
        // The block returned here is passed in on the next call, so each read carries on from the
        // block where the last one stopped.
        block = AudioBlock::ReadForward (block, span, nullptr);
        benchmark::DoNotOptimize (out.data());
        position = position + blockSize >= loopSamples ? 0 : position + blockSize;
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void ChainOverdub (benchmark::State& state)
{
    auto& loop = Loop();
    std::vector<float> in (blockSize, 1.0e-6f);
    float* channels[] = { in.data() };
    AudioBlock* block = loop.chain;
    uint32_t position = 0;

    for (auto _ : state)
    {
        BlockSpan span;
        span.Set (channels, 0, blockSize, position, 1);
        block = AudioBlock::WriteForward (block, span, nullptr);
        benchmark::ClobberMemory();
        position = position + blockSize >= loopSamples ? 0 : position + blockSize;
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void PoolAllocateFree (benchmark::State& state)
{
    auto& pool = *DataMemory::GetInstance();
    (void) Loop();
    // Freeing every even slot leaves 32 holes of 1024 bytes between 32 live allocations. 256
    // floats is also 1024 bytes, so the timed allocation fits exactly into such a hole.
    std::vector<void*> live;

    for (int i = 0; i < 64; ++i)
        live.push_back (pool.Allocate (1024));

    for (int i = 0; i < 64; i += 2)
        pool.Free (live[(size_t) i]);

    for (auto _ : state)
    {
        void* block = pool.Allocate (blockSize * sizeof (float));
        benchmark::DoNotOptimize (block);
        pool.Free (block);
    }

    // The odd slots stay allocated until the timed loop is done, which keeps the holes separated
    // throughout.
    for (int i = 1; i < 64; i += 2)
        pool.Free (live[(size_t) i]);
}
} // namespace

BENCHMARK (PlainAdd);
BENCHMARK (PlainOverdub);
BENCHMARK (ChainRead);
BENCHMARK (ChainOverdub);
BENCHMARK (PoolAllocateFree);
