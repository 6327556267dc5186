#pragma once

// Header-only so that the support library needs nothing from the engine.

#include "engine/pool/AudioBlock.h"
#include "engine/pool/DataMemory.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace Work::Testing
{
/** Installs a counting heap allocator and a freshly reserved global DataMemory
    pool of the given size for the scope; everything is released at the end. */
class ScopedDataPool
{
public:
    explicit ScopedDataPool (uint32_t bytes = 1u << 20) : scopedAllocator (heap)
    {
        DataMemory::CreateInstance();

        if (auto* pool = DataMemory::GetInstance())
            pool->Reserve (bytes);
    }

    ~ScopedDataPool() { DataMemory::DestroyInstance(); }

    DataMemory& Pool() const { return *DataMemory::GetInstance(); }
    const CountingAllocator& Heap() const { return heap; }

    /** Takes every free byte of the pool so that the next allocation fails;
        GiveBack returns them. */
    void Exhaust()
    {
        while (auto* block = Pool().Allocate (16))
            taken.push_back (block);
    }

    void GiveBack()
    {
        for (auto* block : taken)
            Pool().Free (block);

        taken.clear();
    }

    ScopedDataPool (const ScopedDataPool&) = delete;
    ScopedDataPool& operator= (const ScopedDataPool&) = delete;

private:
    CountingAllocator heap;
    ScopedGlobalAllocator scopedAllocator;
    std::vector<void*> taken;
};

/** Checks the invariants of a block chain: a consistent circle with one head,
    every block pointing to it, and blocks that cover 0 .. length - 1 exactly once
    without empty blocks. */
inline ::testing::AssertionResult ChainIsConsistent (const AudioBlock* any)
{
    if (any == nullptr)
        return ::testing::AssertionFailure() << "no chain";

    const AudioBlock* head = any->GetHead();
    const uint32_t length = head->chainLength;
    std::set<const AudioBlock*> seen;
    const AudioBlock* atZero = nullptr;
    uint64_t covered = 0;
    const AudioBlock* block = head;

    do
    {
        if (!seen.insert (block).second || seen.size() > 10'000'000)
            return ::testing::AssertionFailure() << "circle does not return to the head";

        if (block->next->previous != block || block->previous->next != block)
            return ::testing::AssertionFailure() << "links of the block at " << block->start << " disagree";

        if (block != head && block->head != head)
            return ::testing::AssertionFailure() << "block at " << block->start << " has another head";

        if (length > 0 && block->count == 0)
            return ::testing::AssertionFailure() << "empty block at " << block->start;

        if (block->start == 0)
            atZero = block;

        covered += block->count;
        block = block->next;
    } while (block != head);

    if (!seen.contains (any))
        return ::testing::AssertionFailure() << "the given block is not in its head's circle";

    if (covered != length)
        return ::testing::AssertionFailure() << "blocks cover " << covered << " samples of " << length;

    if (length == 0)
        return ::testing::AssertionSuccess();

    if (atZero == nullptr)
        return ::testing::AssertionFailure() << "no block starts at 0";

    uint32_t expected = 0;
    block = atZero;

    do
    {
        if (block->start != expected)
            return ::testing::AssertionFailure()
                   << "gap or overlap at " << expected << " (block starts at " << block->start << ")";

        expected += block->count;
        block = block->next;
    } while (block != atZero);

    return expected == length ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << "circle ends at " << expected << " not " << length;
}

/** The samples of one channel of a chain, position by position (placeholders read 0). */
inline std::vector<float> ChainSamples (const AudioBlock* any, uint32_t channel = 0)
{
    const AudioBlock* head = any->GetHead();
    std::vector<float> out (head->chainLength, 0.0f);
    const AudioBlock* block = head;

    do
    {
        if (block->HoldsData())
            for (uint32_t i = 0; i < block->count; ++i)
                out[block->start + i] = block->samples[channel][i];

        block = block->next;
    } while (block != head);

    return out;
}

inline uint32_t BlockCount (const AudioBlock* any)
{
    uint32_t n = 0;
    const AudioBlock* block = any;

    do
    {
        ++n;
        block = block->next;
    } while (block != any);

    return n;
}
} // namespace Work::Testing
