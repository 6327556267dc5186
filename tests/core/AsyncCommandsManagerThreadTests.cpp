/*
 * Tests AsyncCommandsManager as a bounded ring of Record values. A ring built with capacity N
 * accepts N-1 records, returns them in push order through GetNextCommand, returns nullptr when
 * empty, and refuses pushes when it is full or has no storage. Each test runs inside the RingTest
 * fixture, whose ScopedGlobalAllocator puts a CountingAllocator in scope, and one test checks that
 * its live block count returns to zero. The last test runs a producer thread against a consumer on
 * the test thread, and each side yields when the ring is full or empty.
 */
#include "core/AsyncCommandsManager.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Work;

namespace
{
// The sequence lets tests check order, and the payload lets them check that the whole record, not
// just its first field, came through the ring.
struct Record
{
    int64_t sequence;
    int32_t payload[3];
};

// The payload mirrors n, for example makeRecord(3) gives sequence 3 and payload {3, -3, 7}.
Record makeRecord (int64_t n) { return { n, { (int32_t) n, (int32_t) -n, 7 } }; }

class RingTest : public ::testing::Test
{
protected:
    Testing::CountingAllocator allocator;
    // Declared after allocator, so it is built after it and destroyed before the allocator it
    // refers to.
    Testing::ScopedGlobalAllocator scope { allocator };
};
} // namespace

TEST_F (RingTest, HoldsCapacityMinusOneRecordsInOrder)
{
    // Both push methods run through the same checks, since each must refuse a push to a full ring.
    for (bool dontWorry : { false, true })
    {
        AsyncCommandsManager<Record> ring (16);

        // Capacity 16 takes only 15 records before the next push is refused.
        for (int i = 1; i <= 15; ++i)
            EXPECT_TRUE (ring.RegisterCommand (makeRecord (i)));

        const Record extra = makeRecord (16);
        EXPECT_FALSE (dontWorry ? ring.RegisterCommandDontWorryAboutLostOnes (extra) : ring.RegisterCommand (extra));

        for (int i = 1; i <= 15; ++i)
        {
            auto* r = ring.GetNextCommand();
            ASSERT_NE (r, nullptr);
            EXPECT_EQ (r->sequence, i);
        }

        // A second pop on the empty ring checks that an empty pop changes nothing.
        EXPECT_EQ (ring.GetNextCommand(), nullptr);
        EXPECT_EQ (ring.GetNextCommand(), nullptr);
    }

    // Both rings are destroyed by now, so every block they took from the counting allocator must
    // be back.
    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
}

TEST_F (RingTest, WrapsAndKeepsOrderForAnyCapacity)
{
    // Capacity 2 holds a single record, so it is the smallest ring that can work.
    for (unsigned long capacity : { 2ul, 3ul, 16ul, 512ul })
    {
        AsyncCommandsManager<Record> ring (capacity);
        int64_t next = 0, expected = 0;

        // Alternate bursts of pushes and pops of varying sizes across 3 x capacity records.
        for (int round = 0; expected < 3 * (int64_t) capacity; ++round)
        {
            // Push and pop counts vary so the ring is sometimes full and sometimes drained; for
            // capacity 3, rounds 0 to 2 push 1, 2, 3 and pop 1, 2, 3, and in round 2 the third
            // push fails, so the same number is retried next round.
            const int pushes = 1 + round % (int) capacity;
            for (int i = 0; i < pushes; ++i)
                if (ring.RegisterCommand (makeRecord (next)))
                    ++next;

            const int pops = 1 + (round * 7) % (int) capacity;
            for (int i = 0; i < pops; ++i)
            {
                // A pop from an empty ring gives nullptr and is skipped, so expected moves only on
                // a real record.
                if (auto* r = ring.GetNextCommand())
                {
                    ASSERT_EQ (r->sequence, expected++) << "capacity " << capacity;
                }
            }
        }
    }
}

TEST_F (RingTest, PoppedRecordStaysIntactUntilTheNextPop)
{
    const unsigned long capacity = 8;
    AsyncCommandsManager<Record> ring (capacity);

    for (int i = 1; i <= 3; ++i)
        ring.RegisterCommand (makeRecord (i));

    Record* last = nullptr;
    while (auto* r = ring.GetNextCommand())
        last = r;

    ASSERT_NE (last, nullptr);
    ASSERT_EQ (last->sequence, 3);

    // Seven pushes fill the 8-slot ring to its limit, and none of them may overwrite the record
    // last returned.
    for (int i = 0; i < (int) capacity - 1; ++i)
        EXPECT_TRUE (ring.RegisterCommand (makeRecord (100 + i)));

    EXPECT_FALSE (ring.RegisterCommand (makeRecord (999)));
    EXPECT_EQ (last->sequence, 3);
    EXPECT_EQ (last->payload[1], -3);
}

TEST_F (RingTest, DegenerateRingsRefuseEverything)
{
    // Each ring built while failScope is active gets no storage, so even capacity 16 must refuse
    // pushes and return nullptr.
    Testing::FailingAllocator failing;

    for (unsigned long capacity : { 0ul, 1ul, 16ul })
    {
        Testing::ScopedGlobalAllocator failScope (failing);
        AsyncCommandsManager<Record> failed (capacity);
        EXPECT_FALSE (failed.RegisterCommand (makeRecord (1)));
        EXPECT_EQ (failed.GetNextCommand(), nullptr);
    }

    // With working storage, capacity 0 or 1 still leaves no room, since a ring holds one record
    // fewer than its capacity.
    for (unsigned long capacity : { 0ul, 1ul })
    {
        AsyncCommandsManager<Record> ring (capacity);
        EXPECT_FALSE (ring.RegisterCommand (makeRecord (1)));
        EXPECT_EQ (ring.GetNextCommand(), nullptr);
    }
}

TEST_F (RingTest, TwoThreadsPassASequenceWithoutLossOrReordering)
{
    constexpr int64_t total = 1000000;
    // The small ring makes the producer hit the full case often across a million records.
    AsyncCommandsManager<Record> ring (64);

    std::thread producer (
        [&]
        {
            // n moves only after a successful push, so a refused record is retried and never
            // skipped.
            for (int64_t n = 0; n < total;)
            {
                if (ring.RegisterCommand (makeRecord (n)))
                    ++n;
                else
                    std::this_thread::yield();
            }
        });

    int64_t expected = 0;
    while (expected < total)
    {
        if (auto* r = ring.GetNextCommand())
        {
            ASSERT_EQ (r->sequence, expected);
            // The payload check can catch a record that is read before it has been fully written.
            ASSERT_EQ (r->payload[0], (int32_t) expected);
            ++expected;
        }
        else
        {
            std::this_thread::yield();
        }
    }

    // The producer has stopped and every record has been consumed, so the ring must be empty.
    producer.join();
    EXPECT_EQ (ring.GetNextCommand(), nullptr);
}
