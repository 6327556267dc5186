/*
 * Checks AudioBlock chains: circular lists of blocks that each cover a run [start, start + count)
 * of a loop and either hold per-channel samples or stand in for silence. Writes add into the
 * chain, splitting placeholders and taking pool memory only where samples land. Reads add stored
 * samples into caller buffers. Both run forward from a position or backward from just below it,
 * wrapping modulo the chain length. Each test sets up a ScopedDataPool, builds a chain as one
 * placeholder or by appending blocks, and frees it at the end, mostly expecting zero used bytes. A
 * randomized test compares every operation with plain vectors, while others cover pool exhaustion,
 * declick ramps and empty input.
 */
#include "engine/pool/AudioBlock.h"
#include "engine/pool/DataMemory.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

using namespace Work;
using Work::Testing::BlockCount;
using Work::Testing::ChainIsConsistent;
using Work::Testing::ChainSamples;
using Work::Testing::ScopedDataPool;

namespace
{
/** Caller-side audio of one or two channels. */
struct Buffers
{
    // Index 1 stays empty for mono audio, which is how Span tells one channel from two.
    std::vector<float> channel[2];

    Buffers (uint32_t channels, size_t size, float value = 0.0f)
    {
        for (uint32_t c = 0; c < channels; ++c)
            channel[c].assign (size, value);
    }

    // Builds a BlockSpan over count samples starting at offset, aimed at chain position position.
    // It reports 2 channels only when channel[1] holds samples.
    BlockSpan Span (uint32_t offset, uint32_t count, uint32_t position)
    {
        float* pointers[2] = { channel[0].data(), channel[1].empty() ? nullptr : channel[1].data() };
        BlockSpan span;
        span.Set (pointers, offset, count, position, channel[1].empty() ? 1u : 2u);
        return span;
    }
};

// Channel c holds first + i + 1000c, so every sample identifies its channel and index. With first
// 1, index 5 of channel 1 is 1006.
Buffers Ramp (uint32_t channels, size_t size, float first = 1.0f)
{
    Buffers b (channels, size);

    for (uint32_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < size; ++i)
            b.channel[c][i] = first + (float) i + 1000.0f * (float) c;

    return b;
}

// Creates one block without data covering length positions. Returns null when Create fails;
// otherwise returns the head with its chain length set.
AudioBlock* PlaceholderChain (uint32_t channels, uint32_t length)
{
    auto* head = AudioBlock::Create (nullptr, channels, 0, length, false, nullptr, nullptr);

    if (head != nullptr)
        AudioBlock::SetChainLength (head, length);

    return head;
}

/** A chain appended block by block (as recordings are), holding 1, 2, 3, ... */
AudioBlock* AppendedChain (uint32_t channels, const std::vector<uint32_t>& blockSizes)
{
    // Starts from a zero-length chain. Each Append adds size samples taken in order from one ramp,
    // so position p ends up holding p + 1.
    auto* head = AudioBlock::Create (nullptr, channels, 0, 0, false, nullptr, nullptr);
    const uint32_t total = std::accumulate (blockSizes.begin(), blockSizes.end(), 0u);
    auto source = Ramp (channels, total);
    uint32_t done = 0;

    for (auto size : blockSizes)
    {
        AudioBlock::Append (head, source.Span (done, size, 0), nullptr);
        done += size;
    }

    return head;
}

// Follows next pointers until a block covers position, so the loop only ends when position is
// below the chain length.
const AudioBlock* BlockAt (const AudioBlock* any, uint32_t position)
{
    const AudioBlock* block = any;

    while (!(block->start <= position && position < block->GetEnd()))
        block = block->next;

    return block;
}

struct Piece
{
    uint32_t start, count;
    bool data;

    bool operator== (const Piece&) const = default;
};

// Lets gtest print pieces in failure messages.
void PrintTo (const Piece& p, std::ostream* os)
{
    *os << "{ " << p.start << ", " << p.count << (p.data ? ", data }" : ", silence }");
}

// Starts at the block covering position 0 and goes once round the circle. The list is therefore in
// position order whichever block is passed in.
std::vector<Piece> Pieces (const AudioBlock* any)
{
    std::vector<Piece> pieces;
    const AudioBlock* first = BlockAt (any, 0);
    const AudioBlock* block = first;

    do
    {
        pieces.push_back ({ block->start, block->count, block->HoldsData() });
        block = block->next;
    } while (block != first);

    return pieces;
}
} // namespace

TEST (AudioBlock, ForwardWriteWrapsAtTheEndOfTheLoop)
{
    ScopedDataPool scope;
    auto* chain = PlaceholderChain (1, 1000);
    auto in = Ramp (1, 300);

    // A 300-sample write at 900 into a 1000-long loop fills 900..999 with 1..100, wraps, and fills
    // 0..199 with 101..300. The untouched middle stays a single placeholder.
    chain = AudioBlock::WriteForward (chain, in.Span (0, 300, 900), nullptr);

    ASSERT_TRUE (ChainIsConsistent (chain));
    EXPECT_EQ (Pieces (chain), (std::vector<Piece> { { 0, 200, true }, { 200, 700, false }, { 900, 100, true } }));
    auto samples = ChainSamples (chain);
    EXPECT_EQ (samples[900], 1.0f);
    EXPECT_EQ (samples[999], 100.0f);
    EXPECT_EQ (samples[0], 101.0f);
    EXPECT_EQ (samples[199], 300.0f);
    EXPECT_EQ (samples[200], 0.0f);
    // Freeing the chain must return every record and buffer to the pool.
    AudioBlock::FreeChain (chain);
    EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
}

TEST (AudioBlock, WritesSplitPlaceholdersInEachOfTheFourWays)
{
    struct Case
    {
        const char* name;
        uint32_t position, count;
        bool reversed;
        std::vector<Piece> pieces;
    };

    // Reversed writes run down from position - 1. So "reversed at its start" covers 29..0, and
    // "reversed whole" from position 0 covers 99..0.
    const Case cases[] = {
        { "whole block", 0, 100, false, { { 0, 100, true } } },
        { "at its start", 0, 30, false, { { 0, 30, true }, { 30, 70, false } } },
        { "at its end", 70, 30, false, { { 0, 70, false }, { 70, 30, true } } },
        { "in the middle", 40, 20, false, { { 0, 40, false }, { 40, 20, true }, { 60, 40, false } } },
        { "reversed whole", 0, 100, true, { { 0, 100, true } } },
        { "reversed at its start", 30, 30, true, { { 0, 30, true }, { 30, 70, false } } },
        { "reversed at its end", 0, 30, true, { { 0, 70, false }, { 70, 30, true } } },
        { "reversed in the middle", 60, 20, true, { { 0, 40, false }, { 40, 20, true }, { 60, 40, false } } },
    };

    for (const auto& c : cases)
    {
        ScopedDataPool scope;
        auto* chain = PlaceholderChain (2, 100);
        auto in = Ramp (2, c.count);
        chain = AudioBlock::Write (chain, in.Span (0, c.count, c.position), c.reversed, nullptr);

        ASSERT_TRUE (ChainIsConsistent (chain)) << c.name;
        EXPECT_EQ (Pieces (chain), c.pieces) << c.name;
        // Write returns the block it wrote into, which here is a data block.
        EXPECT_TRUE (chain->HoldsData()) << c.name << ": the block written is returned";
        EXPECT_EQ (chain->GetHead()->chainLength, 100u);

        // The span's first sample lands at position when going forward, or one below it when
        // reversed, modulo 100. For example, reversed from 0 it lands at 99.
        const uint32_t first = c.reversed ? (c.position + 100 - 1) % 100 : c.position;

        for (uint32_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ (ChainSamples (chain, ch)[first], 1.0f + 1000.0f * (float) ch) << c.name;

        AudioBlock::FreeChain (chain);
        EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u) << c.name;
    }
}

TEST (AudioBlock, ReversedOperationsRunDownFromTheirPosition)
{
    ScopedDataPool scope;
    const uint32_t length = 100;
    auto* chain = PlaceholderChain (1, length);
    auto in = Ramp (1, 10);

    // Going backwards from position 0, the span fills 99 down to 90, so position 89 stays silent.
    chain = AudioBlock::WriteReverse (chain, in.Span (0, 10, 0), nullptr);
    auto samples = ChainSamples (chain);

    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_EQ (samples[length - 1 - k], in.channel[0][k]) << k;

    EXPECT_EQ (samples[length - 11], 0.0f);

    // A chain holding its own position indices, read backwards across 0.
    auto* indices = AppendedChain (1, { 3, 4, 93 });
    // Blocks of 3, 4 and 93 hold the values 1..100. Reading five samples reversed from 3 visits
    // positions 2, 1, 0, 99, 98 (values 3, 2, 1, 100, 99), each added to the 0.5 already in the
    // buffer.
    Buffers out (1, 5, 0.5f);
    AudioBlock::ReadReverse (indices, out.Span (0, 5, 3), nullptr);
    EXPECT_EQ (out.channel[0], (std::vector<float> { 3.5f, 2.5f, 1.5f, 100.5f, 99.5f }));

    AudioBlock::FreeChain (chain);
    AudioBlock::FreeChain (indices);
}

TEST (AudioBlock, OverdubAddsAndReadsBackTheSum)
{
    ScopedDataPool scope;
    auto* chain = PlaceholderChain (1, 50);
    auto first = Ramp (1, 50);
    auto second = Ramp (1, 20, 100.0f);

    chain = AudioBlock::WriteForward (chain, first.Span (0, 50, 0), nullptr);
    // The second write starts at 45 and wraps: 45..49 gain 100..104 and 0..14 gain 105..119, on
    // top of the first write's p + 1.
    chain = AudioBlock::WriteForward (chain, second.Span (0, 20, 45), nullptr);

    Buffers out (1, 50);
    AudioBlock::ReadForward (chain, out.Span (0, 50, 0), nullptr);

    for (uint32_t p = 0; p < 50; ++p)
    {
        const float extra = p >= 45 ? 100.0f + (float) (p - 45) : p < 15 ? 105.0f + (float) p : 0.0f;
        EXPECT_EQ (out.channel[0][p], (float) p + 1.0f + extra) << p;
    }

    AudioBlock::FreeChain (chain);
}

TEST (AudioBlock, ReferenceModel)
{
    struct Setup
    {
        uint32_t length, channels;
        bool appended;
    };

    // Setups cover lengths 1, 7 and 1000, mono and stereo, with chains built as one placeholder or
    // from appended blocks.
    for (auto setup : { Setup { 1, 1, false }, Setup { 7, 1, false }, Setup { 7, 2, true }, Setup { 1000, 1, false },
                        Setup { 1000, 2, true } })
    {
        // Each setup gets its own pool of 8 << 20 bytes and a fixed seed, so every run repeats the
        // same steps.
        ScopedDataPool scope (8u << 20);
        std::mt19937 random (setup.length * 7 + setup.channels);
        const uint32_t length = setup.length;
        std::vector<float> model[2];
        AudioBlock* chain = nullptr;

        if (setup.appended)
        {
            std::vector<uint32_t> sizes;

            // Random block sizes from 1 to 64, with the last one cut so the sizes sum to length.
            for (uint32_t done = 0; done < length;)
                done += sizes.emplace_back (std::min (length - done, 1 + (uint32_t) random() % 64));

            chain = AppendedChain (setup.channels, sizes);

            for (uint32_t c = 0; c < setup.channels; ++c)
                for (uint32_t p = 0; p < length; ++p)
                    model[c].push_back (1.0f + (float) p + 1000.0f * (float) c);
        }
        else
        {
            chain = PlaceholderChain (setup.channels, length);

            for (uint32_t c = 0; c < setup.channels; ++c)
                model[c].assign (length, 0.0f);
        }

        // Maps any signed position into [0, length). For length 7, -3 gives ((-3 % 7) + 7) % 7 =
        // 4.
        auto position = [&] (int64_t p) { return (uint32_t) (((p % length) + length) % length); };

        for (int step = 0; step < 600; ++step)
        {
            // Counts up to 3 * length make one call wrap the loop more than once and overlap
            // itself. Start positions up to 3 * length exercise the modulo.
            const uint32_t count = 1 + (uint32_t) random() % (3 * length);
            const uint32_t at = (uint32_t) random() % (3 * length + 1);
            const bool reversed = random() % 2 == 0;
            const int operation = (int) (random() % 3);
            const std::string where = "L " + std::to_string (length) + " step " + std::to_string (step);

            if (operation == 0) // write
            {
                // Values are small integers from -8 to 8, which keeps every float sum exact so
                // whole channels can be compared with ASSERT_EQ.
                Buffers in (setup.channels, count);

                for (uint32_t c = 0; c < setup.channels; ++c)
                    for (auto& v : in.channel[c])
                        v = (float) ((int) (random() % 17) - 8);

                chain = AudioBlock::Write (chain, in.Span (0, count, at), reversed, nullptr);

                // Forward sample k lands at at + k and reversed sample k at at - 1 - k, both
                // wrapped, and each adds to what the model already holds.
                for (uint32_t c = 0; c < setup.channels; ++c)
                    for (uint32_t k = 0; k < count; ++k)
                        model[c][position (reversed ? (int64_t) at - 1 - k : (int64_t) at + k)] += in.channel[c][k];

                ASSERT_TRUE (ChainIsConsistent (chain)) << where;

                for (uint32_t c = 0; c < setup.channels; ++c)
                    ASSERT_EQ (ChainSamples (chain, c), model[c]) << where;
            }
            else if (operation == 1) // read
            {
                // The output starts at 0.25 because Read adds into it.
                Buffers out (setup.channels, count, 0.25f);
                chain = AudioBlock::Read (chain, out.Span (0, count, at), reversed, nullptr);

                for (uint32_t c = 0; c < setup.channels; ++c)
                    for (uint32_t k = 0; k < count; ++k)
                        ASSERT_EQ (out.channel[c][k],
                                   0.25f + model[c][position (reversed ? (int64_t) at - 1 - k : (int64_t) at + k)])
                            << where << " k " << k;
            }
            else // mix straight into the nearest data block
            {
                // Looks at most eight blocks ahead for one holding data, and skips the step if
                // none does.
                AudioBlock* block = chain;

                for (uint32_t i = 0; i < 8 && !block->HoldsData(); ++i)
                    block = block->next;

                if (!block->HoldsData())
                    continue;

                // MixInto stops at the block's end, so the model adds only min(n, end - p)
                // samples.
                const uint32_t offset = (uint32_t) random() % block->count;
                const uint32_t n = 1 + (uint32_t) random() % block->count;
                Buffers in (setup.channels, n, 3.0f);

                if (reversed)
                {
                    // MixIntoReversed runs down from end - 1 and stops at the block's start. Using
                    // end % length passes 0 when the block ends the loop.
                    const uint32_t end = block->start + offset + 1;
                    AudioBlock::MixIntoReversed (block, in.Span (0, n, end % length), nullptr);

                    for (uint32_t c = 0; c < setup.channels; ++c)
                        for (uint32_t k = 0; k < std::min (n, end - block->start); ++k)
                            model[c][end - 1 - k] += 3.0f;
                }
                else
                {
                    const uint32_t p = block->start + offset;
                    AudioBlock::MixInto (block, in.Span (0, n, p), nullptr);

                    for (uint32_t c = 0; c < setup.channels; ++c)
                        for (uint32_t k = 0; k < std::min (n, block->GetEnd() - p); ++k)
                            model[c][p + k] += 3.0f;
                }

                for (uint32_t c = 0; c < setup.channels; ++c)
                    ASSERT_EQ (ChainSamples (chain, c), model[c]) << where;
            }
        }

        AudioBlock::FreeChain (chain);
        // With the chain freed, the pool has no used bytes and a single free block, so all freed
        // space has merged back together.
        EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
        EXPECT_EQ (scope.Pool().GetFreeBlockCount(), 1u);
    }
}

TEST (AudioBlock, PoolExhaustionLeavesTheChainConsistent)
{
    const uint32_t length = 1000;

    // For each number of free holes, a long overdub may store or skip samples, but it must never
    // corrupt the chain or any other sample.
    for (int allowed = 0; allowed < 12; ++allowed)
    {
        ScopedDataPool scope;
        auto* chain = PlaceholderChain (1, length);

        // Three data islands so that one write meets every kind of split.
        for (uint32_t island : { 100u, 400u, 700u })
        {
            auto in = Ramp (1, 50);
            chain = AudioBlock::WriteForward (chain, in.Span (0, 50, island), nullptr);
        }

        const auto before = ChainSamples (chain);
        const auto piecesBefore = Pieces (chain);

        // Fill the pool, then open `allowed` separate holes of 1 KiB: the write
        // below gets some of its records and buffers and is refused the rest.
        std::vector<void*> spare;

        // Takes 1 KiB pieces until Allocate returns null.
        while (void* p = scope.Pool().Allocate (1024))
            spare.push_back (p);

        scope.Exhaust();

        // Freeing only every second piece keeps the holes apart, so each stays a separate 1 KiB.
        for (int i = 0; i < allowed; ++i)
            scope.Pool().Free (spare[(size_t) (2 * i)]), spare[(size_t) (2 * i)] = nullptr;

        // 2000 samples of 1000 from position 50 cover each loop position twice. Each position
        // therefore gains 0, 1000 or 2000, depending on how many passes found room.
        Buffers in (1, 2 * length, 1000.0f);
        chain = AudioBlock::WriteForward (chain, in.Span (0, 2 * length, 50), nullptr);
        ASSERT_TRUE (ChainIsConsistent (chain)) << allowed;

        const auto after = ChainSamples (chain);

        for (uint32_t p = 0; p < length; ++p)
        {
            const float d = after[p] - before[p];
            ASSERT_TRUE (d == 0.0f || d == 1000.0f || d == 2000.0f) << "allowed " << allowed << " position " << p;
        }

        // With no holes the placeholders stay as they were, while position 100, inside a data
        // island, takes both passes without allocating.
        if (allowed == 0)
        {
            EXPECT_EQ (Pieces (chain), piecesBefore);
            EXPECT_EQ (after[100], before[100] + 2000.0f) << "data blocks are overdubbed without allocating";
        }

        // Every spare piece goes back to the pool, so the final check sees only the chain's own
        // memory released.
        for (void* p : spare)
            scope.Pool().Free (p);

        scope.GiveBack();
        AudioBlock::FreeChain (chain);
        EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
    }
}

TEST (AudioBlock, AppendOnAnExhaustedPool)
{
    ScopedDataPool scope;
    auto* chain = AppendedChain (1, { 64, 64 });
    auto in = Ramp (1, 64);
    scope.Exhaust();

    // On an exhausted pool Append returns null and leaves the 128-sample chain as it was.
    EXPECT_EQ (AudioBlock::Append (chain, in.Span (0, 64, 0), nullptr), nullptr);
    EXPECT_EQ (AudioBlock::GetChainLength (chain), 128u);
    EXPECT_TRUE (ChainIsConsistent (chain));

    // The first samples of a chain keep their place as silence when no buffer is left.
    scope.GiveBack();
    // An empty chain still records appended positions: Append returns the head, the length grows
    // to 64, and the head holds no data.
    auto* empty = AudioBlock::Create (nullptr, 1, 0, 0, false, nullptr, nullptr);
    scope.Exhaust();
    EXPECT_EQ (AudioBlock::Append (empty, in.Span (0, 64, 0), nullptr), empty);
    EXPECT_EQ (AudioBlock::GetChainLength (empty), 64u);
    EXPECT_FALSE (empty->HoldsData());
    EXPECT_TRUE (ChainIsConsistent (empty));

    scope.GiveBack();
    AudioBlock::FreeChain (chain);
    AudioBlock::FreeChain (empty);
    EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
}

TEST (AudioBlock, NothingIsStoredForEmptySpansEmptyChainsOrSilentRamps)
{
    ScopedDataPool scope;
    auto& pool = scope.Pool();
    auto in = Ramp (1, 64);

    // A zero-length chain has no content. The bytes used at this point serve as the baseline.
    auto* empty = AudioBlock::Create (nullptr, 1, 0, 0, false, nullptr, nullptr);
    EXPECT_FALSE (AudioBlock::HasContent (empty));
    const uint32_t used = pool.GetUsedBytes();

    // Length 0: every operation returns at once.
    EXPECT_EQ (AudioBlock::WriteForward (empty, in.Span (0, 10, 5), nullptr), empty);
    EXPECT_EQ (AudioBlock::WriteReverse (empty, in.Span (0, 10, 5), nullptr), empty);
    Buffers out (1, 10);
    EXPECT_EQ (AudioBlock::Read (empty, out.Span (0, 10, 5), false, nullptr), empty);
    // Appending zero samples returns null, and none of these calls uses more pool memory.
    EXPECT_EQ (AudioBlock::Append (empty, in.Span (0, 0, 0), nullptr), nullptr);
    EXPECT_EQ (pool.GetUsedBytes(), used);
    EXPECT_FALSE (AudioBlock::Fill (empty, nullptr, 0, false, nullptr));
    AudioBlock::FreeChain (empty);

    // A silent ramp keeps a placeholder a placeholder and allocates nothing.
    auto* chain = PlaceholderChain (1, 100);
    const uint32_t placeholderUsed = pool.GetUsedBytes();
    // The default DeclickRamp is silent, so writes through it, in either direction, store nothing
    // and allocate no buffer.
    DeclickRamp silent;

    for (bool reversed : { false, true })
        chain = AudioBlock::Write (chain, in.Span (0, 30, 40), reversed, &silent);

    EXPECT_EQ (pool.GetUsedBytes(), placeholderUsed);
    EXPECT_EQ (BlockCount (chain), 1u);
    EXPECT_FALSE (chain->HoldsData());

    // Positions beyond the length are taken modulo the length.
    chain = AudioBlock::WriteForward (chain, in.Span (0, 1, 5 * 100 + 3), nullptr);
    // Position 503 wraps to 3, which receives the span's first sample, 1.
    EXPECT_EQ (ChainSamples (chain)[3], 1.0f);
    // Going reversed from 703, which wraps to 3, the sample at span offset 1 (value 2) lands at 2.
    chain = AudioBlock::WriteReverse (chain, in.Span (1, 1, 7 * 100 + 3), nullptr);
    EXPECT_EQ (ChainSamples (chain)[2], 2.0f);
    AudioBlock::FreeChain (chain);
    EXPECT_EQ (pool.GetUsedBytes(), 0u);
}

TEST (AudioBlock, RampRunsAcrossBlocksAndSnapsOncePerCall)
{
    ScopedDataPool scope;
    Buffers ones (1, 100, 1.0f);
    auto* chain = AudioBlock::Create (nullptr, 1, 0, 0, false, nullptr, nullptr);

    // Blocks of 1, 1, 47, 1 and 50 samples make the ramp cross several block edges within one
    // read.
    for (uint32_t size : { 1u, 1u, 47u, 1u, 50u })
        AudioBlock::Append (chain, ones.Span (0, size, 0), nullptr);

    struct Case
    {
        DeclickRamp ramp;
        float endGain;
    };

    // One ramp rises and one falls by 0.02 per sample. Both reach their limit at sample 50, stay
    // clamped there, and leave the ramp stopped exactly at its end gain.
    for (auto c : { Case { DeclickRamp (0.0f, 0.02f), 1.0f }, Case { DeclickRamp (1.0f, -0.02f), 0.0f } })
    {
        const float start = c.ramp.GetGain(), step = c.ramp.GetStep();
        Buffers out (1, 100);
        AudioBlock::ReadForward (chain, out.Span (0, 100, 0), &c.ramp);

        for (uint32_t k = 0; k < 100; ++k)
        {
            // Sample k expects start + step * k held within [0, 1]. For the rising ramp, k = 25
            // gives 0.5 and k = 70 gives 1.
            const float expected = std::clamp (start + step * (float) k, 0.0f, 1.0f);
            ASSERT_NEAR (out.channel[0][k], expected, 1.0e-5f) << "step " << step << " k " << k;
        }

        EXPECT_EQ (c.ramp.GetGain(), c.endGain);
        EXPECT_FALSE (c.ramp.IsMoving());
    }

    // A write that ends one sample into a fade-in keeps its place in the fade.
    DeclickRamp fadeIn (0.0f, 0.02f);
    Buffers two (1, 2, 1.0f);
    auto* target = PlaceholderChain (1, 10);
    // Two samples advance the fade by two steps to 0.04, and the second sample was written at gain
    // 0.02.
    target = AudioBlock::WriteForward (target, two.Span (0, 2, 0), &fadeIn);
    EXPECT_NEAR (fadeIn.GetGain(), 0.04f, 1.0e-6f);
    EXPECT_NEAR (ChainSamples (target)[1], 0.02f, 1.0e-6f);

    AudioBlock::FreeChain (chain);
    AudioBlock::FreeChain (target);
}

TEST (AudioBlock, ReversedFillStoresTheSpanBackToFront)
{
    ScopedDataPool scope;
    auto in = Ramp (2, 5);
    auto span = in.Span (0, 5, 0);
    // Create with a span and reversed set stores the span back to front: channel 0 reads 5 down to
    // 1, and channel 1 starts with 1005.
    auto* block = AudioBlock::Create (&span, 2, 0, 5, true, nullptr, nullptr);
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (std::vector<float> (block->samples[0], block->samples[0] + 5),
               (std::vector<float> { 5.0f, 4.0f, 3.0f, 2.0f, 1.0f }));
    EXPECT_EQ (block->samples[1][0], 1005.0f);
    AudioBlock::FreeChain (block);
    EXPECT_EQ (scope.Pool().GetUsedBytes(), 0u);
}
