/*
 * Exercises the DataMemory pool allocator through its public counters and its free-list check.
 * Each test reserves a pool, mostly through ScopedDataPool, then allocates and frees. It compares
 * used bytes, free bytes and the free-block count with figures worked out from 16-byte headers and
 * payloads rounded up to 16. Heap behaviour is observed by installing counting or failing global
 * allocators for a scope. A seeded random stress run and every order of three adjacent frees check
 * that splitting and merging keep the free list sound.
 */
#include "engine/pool/DataMemory.h"
#include "support/DataPoolFixture.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

using namespace Work;
using Work::Testing::ScopedDataPool;

namespace
{
// One MiB. Reserving it leaves poolBytes - 16 = 1048560 free bytes, because one header is spent on
// the single free block.
constexpr uint32_t poolBytes = 1u << 20;

// Payloads are expected on 16-byte boundaries, in step with the 16-byte header and the rounding of
// requests.
bool IsAligned (const void* p) { return reinterpret_cast<uintptr_t> (p) % 16 == 0; }
} // namespace

TEST (DataMemory, ReservationGivesOneFreeBlockOfTheSizeLessOneHeader)
{
    ScopedDataPool scope (poolBytes);
    auto& pool = scope.Pool();

    EXPECT_TRUE (pool.IsReserved());
    // Reserved bytes already exclude that first header, so free bytes start out equal to them.
    EXPECT_EQ (pool.GetReservedBytes(), poolBytes - 16);
    EXPECT_EQ (pool.GetFreeBytes(), poolBytes - 16);
    EXPECT_EQ (pool.GetUsedBytes(), 0u);
    EXPECT_EQ (pool.GetFreeBlockCount(), 1u);
    EXPECT_TRUE (pool.CheckFreeList());
}

TEST (DataMemory, ReserveRefusesSizesThatCannotHoldAHeaderAndFailedHeapAllocations)
{
    Testing::CountingAllocator heap;
    Testing::ScopedGlobalAllocator scoped (heap);

    // 0 and 1 cannot hold a header, and 16 holds a header with no payload. 31 is still below the
    // 32 bytes that a header plus the smallest payload take.
    for (uint32_t size : { 0u, 1u, 16u, 31u })
    {
        DataMemory pool;
        EXPECT_FALSE (pool.Reserve (size)) << size;
        EXPECT_FALSE (pool.IsReserved());
        EXPECT_EQ (pool.Allocate (1), nullptr);
        EXPECT_EQ (pool.GetFreeBytes(), 0u);
    }

    DataMemory smallest;
    // 32 is the smallest size accepted: one 16-byte header and one 16-byte payload, so one
    // Allocate (16) fits and nothing fits after it.
    ASSERT_TRUE (smallest.Reserve (32));
    EXPECT_EQ (smallest.GetFreeBytes(), 16u);
    EXPECT_NE (smallest.Allocate (16), nullptr);
    EXPECT_EQ (smallest.Allocate (1), nullptr);
    smallest.ReleasePool();
    // After ReleasePool the counting allocator must see no live block, so the reserved block went
    // back to the heap.
    EXPECT_EQ (heap.GetLiveBlocks(), 0);

    // With the failing allocator installed, the heap request made by Reserve fails and the pool
    // must stay unreserved.
    Testing::FailingAllocator failing (0);
    Testing::ScopedGlobalAllocator scopedFailing (failing);
    DataMemory pool;
    EXPECT_FALSE (pool.Reserve (poolBytes));
    EXPECT_FALSE (pool.IsReserved());
    EXPECT_EQ (pool.Allocate (16), nullptr);
}

TEST (DataMemory, InstanceLifecycleReturnsEverythingToTheHeap)
{
    Testing::CountingAllocator heap;
    {
        Testing::ScopedGlobalAllocator scoped (heap);
        // Creating, reserving, allocating, releasing and destroying the singleton must leave no
        // heap block once the scope ends.
        DataMemory::CreateInstance();
        ASSERT_NE (DataMemory::GetInstance(), nullptr);
        ASSERT_TRUE (DataMemory::GetInstance()->Reserve (poolBytes));
        EXPECT_NE (DataMemory::GetInstance()->Allocate (100), nullptr);
        DataMemory::GetInstance()->ReleasePool();
        EXPECT_FALSE (DataMemory::GetInstance()->IsReserved());
        EXPECT_EQ (DataMemory::GetInstance()->GetFreeBytes(), 0u);
        DataMemory::DestroyInstance();
        EXPECT_EQ (DataMemory::GetInstance(), nullptr);
    }
    EXPECT_EQ (heap.GetLiveBlocks(), 0);

    Testing::FailingAllocator failing (0);
    Testing::ScopedGlobalAllocator scoped (failing);
    // When the heap refuses, CreateInstance must leave GetInstance returning null.
    DataMemory::CreateInstance();
    EXPECT_EQ (DataMemory::GetInstance(), nullptr);
}

TEST (DataMemory, RequestsAreRoundedTo16AndCostTheirHeader)
{
    struct Case
    {
        uint32_t request, cost;
    };

    // Cost is the request rounded up to 16 plus one 16-byte header: 1 -> 16 + 16 = 32, 17 -> 32 +
    // 16 = 48, 100 -> 112 + 16 = 128, 1024 -> 1024 + 16 = 1040.
    for (auto c : { Case { 1, 32 }, Case { 16, 32 }, Case { 17, 48 }, Case { 100, 128 }, Case { 1024, 1040 } })
    {
        ScopedDataPool scope (poolBytes);
        auto& pool = scope.Pool();
        void* p = pool.Allocate (c.request);
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (IsAligned (p));
        EXPECT_EQ (pool.GetUsedBytes(), c.cost) << c.request;
        EXPECT_EQ (pool.GetFreeBytes(), poolBytes - 16 - c.cost) << c.request;
        // Freeing the only block merges it back into the tail, so one free block remains.
        pool.Free (p);
        EXPECT_EQ (pool.GetUsedBytes(), 0u);
        EXPECT_EQ (pool.GetFreeBlockCount(), 1u);
    }
}

TEST (DataMemory, AFreeBlockOnly16LargerThanTheRequestIsTakenWhole)
{
    ScopedDataPool scope (poolBytes);
    auto& pool = scope.Pool();
    // The neighbours stop the freed hole from merging with other free space, so it becomes its own
    // free block with 96 payload bytes.
    void* before = pool.Allocate (16);
    void* hole = pool.Allocate (96);
    void* after = pool.Allocate (16);
    pool.Free (hole);
    ASSERT_EQ (pool.GetFreeBlockCount(), 2u);

    const uint32_t used = pool.GetUsedBytes();
    void* whole = pool.Allocate (80); // 96 - 80 = 16: no room for another header and payload
    EXPECT_EQ (whole, hole);
    // Taken whole, the block is charged its full 96 payload plus header, not 80 + 16.
    EXPECT_EQ (pool.GetUsedBytes(), used + 96 + 16);
    EXPECT_EQ (pool.GetFreeBlockCount(), 1u);
    EXPECT_TRUE (pool.CheckFreeList());

    pool.Free (whole);
    void* split = pool.Allocate (64); // 96 - 64 = 32: split, leaving a free block of 16
    EXPECT_EQ (split, hole);
    // After the split only 64 + 16 is charged. The 16-byte remainder, with its own header, becomes
    // the second free block.
    EXPECT_EQ (pool.GetUsedBytes(), used + 64 + 16);
    EXPECT_EQ (pool.GetFreeBlockCount(), 2u);
    EXPECT_TRUE (pool.CheckFreeList());

    for (void* p : { before, split, after })
        pool.Free (p);

    // All three frees coalesce with each other and with the tail of the pool into one block.
    EXPECT_EQ (pool.GetFreeBlockCount(), 1u);
    EXPECT_EQ (pool.GetFreeBytes(), pool.GetReservedBytes());
}

TEST (DataMemory, ThreeAdjacentBlocksFreedInAnyOrderMergeIntoOne)
{
    // Each size is a multiple of 16, so the costs are exact: 48, 64 and 96 bytes with headers.
    const std::array<uint32_t, 3> sizes = { 32, 48, 80 };
    // Starting from sorted order, next_permutation visits all six free orders before it returns
    // false.
    std::array<int, 3> order = { 0, 1, 2 };

    do
    {
        ScopedDataPool scope (poolBytes);
        auto& pool = scope.Pool();
        // The 16-byte guards on both sides keep the three blocks from merging with the rest of the
        // pool.
        void* left = pool.Allocate (16);
        std::array<void*, 3> blocks {};

        for (int i = 0; i < 3; ++i)
            blocks[(size_t) i] = pool.Allocate (sizes[(size_t) i]);

        void* right = pool.Allocate (16);

        for (int i : order)
        {
            pool.Free (blocks[(size_t) i]);
            EXPECT_TRUE (pool.CheckFreeList());
        }

        EXPECT_EQ (pool.GetFreeBlockCount(), 2u); // the merged three and the rest of the pool
        // The merged payload is the three payloads plus the two headers absorbed: 32 + 48 + 80 +
        // 32 = 192. It fits exactly at the first block's address.
        void* merged = pool.Allocate (32 + 48 + 80 + 32);
        EXPECT_EQ (merged, blocks[0]) << order[0] << order[1] << order[2];
        EXPECT_EQ (pool.GetFreeBlockCount(), 1u);

        for (void* p : { left, merged, right })
            pool.Free (p);

        EXPECT_EQ (pool.GetFreeBlockCount(), 1u);
    } while (std::next_permutation (order.begin(), order.end()));
}

TEST (DataMemory, RandomAllocationsKeepTheFreeListAndTheCountsConsistent)
{
    ScopedDataPool scope (poolBytes);
    auto& pool = scope.Pool();
    // The seed is fixed, so the sequence, including its failures, is the same on every run.
    std::mt19937 random (1234);
    std::vector<std::pair<char*, uint32_t>> live;
    uint32_t failures = 0;

    for (int step = 0; step < 20000; ++step)
    {
        // 55% allocations against 45% frees make the live set grow until the pool runs out.
        const bool allocate = live.empty() || random() % 100 < 55;

        if (allocate)
        {
            // One request in eight is up to 20000 bytes and the rest are up to 600, which gives
            // fragmentation and occasional exhaustion.
            const uint32_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 600);

            if (auto* p = static_cast<char*> (pool.Allocate (size)))
            {
                // Every requested byte is written. If a payload were shorter than asked, this
                // would overwrite a neighbour's header, which CheckFreeList would then catch.
                std::fill (p, p + size, (char) (live.size() & 0x7f));
                live.emplace_back (p, size);
            }
            else
            {
                ++failures;
            }
        }
        else
        {
            // Removal swaps the entry with the last one and pops it, in constant time. The order
            // of live does not matter.
            const size_t index = random() % live.size();
            pool.Free (live[index].first);
            live[index] = live.back();
            live.pop_back();
        }

        ASSERT_TRUE (pool.CheckFreeList()) << "step " << step;
        // Accounting identity: a free block's header counts in neither free nor used bytes, and
        // the first header lies outside the reserved bytes. At the start this is reserved + 0 + 16
        // * 1 = reserved + 16.
        ASSERT_EQ ((uint64_t) pool.GetFreeBytes() + pool.GetUsedBytes() + 16ull * pool.GetFreeBlockCount(),
                   (uint64_t) pool.GetReservedBytes() + 16)
            << "step " << step;
    }

    EXPECT_GT (failures, 0u) << "the sequence should reach exhaustion at times";

    // No two live blocks overlap (a block handed out twice would).
    std::sort (live.begin(), live.end());

    for (size_t i = 1; i < live.size(); ++i)
        ASSERT_LE (live[i - 1].first + live[i - 1].second, live[i].first);

    // Freeing in shuffled order must still coalesce everything back into one block.
    std::shuffle (live.begin(), live.end(), random);

    for (auto& [p, size] : live)
        pool.Free (p);

    EXPECT_EQ (pool.GetFreeBlockCount(), 1u);
    EXPECT_EQ (pool.GetUsedBytes(), 0u);
    EXPECT_EQ (pool.GetFreeBytes(), pool.GetReservedBytes());
    EXPECT_TRUE (pool.CheckFreeList());
}

TEST (DataMemory, ExhaustionReturnsNullAndOddRequestsAreRefused)
{
    // A 4096-byte pool leaves 4080 free, and each 100-byte request costs 112 + 16 = 128.
    ScopedDataPool scope (4096);
    auto& pool = scope.Pool();
    std::vector<void*> blocks;

    while (void* p = pool.Allocate (100))
        blocks.push_back (p);

    // After 31 blocks, 4080 - 31 * 128 = 112 payload bytes remain. That is exactly a rounded 100,
    // so a 32nd block takes it whole: (4080 + 16) / 128 = 32.
    EXPECT_EQ (blocks.size(), (4080u + 16u) / 128u); // the last one takes the remaining block whole
    EXPECT_EQ (pool.Allocate (100), nullptr);
    EXPECT_EQ (pool.Allocate (0), nullptr);
    EXPECT_EQ (pool.Allocate (UINT32_MAX), nullptr);

    const uint32_t used = pool.GetUsedBytes();
    pool.Free (nullptr);
    EXPECT_EQ (pool.GetUsedBytes(), used);

    for (void* p : blocks)
        pool.Free (p);

    // Once all 32 blocks are freed, the pool is whole again at 4080 bytes.
    EXPECT_EQ (pool.GetFreeBytes(), 4080u);
}

#ifdef NDEBUG
TEST (DataMemory, ForeignPointersAndDoubleFreesAreIgnored)
{
    ScopedDataPool scope (poolBytes);
    auto& pool = scope.Pool();
    void* a = pool.Allocate (64);
    void* b = pool.Allocate (64);
    int outside = 0;

    pool.Free (&outside);
    // A pointer 8 bytes inside a live payload is not the start of a block, so it must be ignored
    // like a pointer outside the pool.
    pool.Free (static_cast<char*> (a) + 8);
    // Each 64-byte block costs 80, so the two live blocks still account for 160 used bytes.
    EXPECT_EQ (pool.GetUsedBytes(), 2u * 80u);

    pool.Free (a);
    // The second Free of a must change no count, so used bytes drop by 80 only once.
    pool.Free (a);
    EXPECT_EQ (pool.GetUsedBytes(), 80u);
    EXPECT_TRUE (pool.CheckFreeList());

    // The block freed twice is handed out once only.
    void* c = pool.Allocate (64);
    void* d = pool.Allocate (64);
    // Had a gone onto the free list twice, c and d could both have been a.
    EXPECT_NE (c, d);
    pool.Free (b);
    pool.Free (c);
    pool.Free (d);
    EXPECT_EQ (pool.GetFreeBlockCount(), 1u);
}
#endif
