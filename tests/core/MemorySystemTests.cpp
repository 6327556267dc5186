/*
 * Tests the raw byte helpers and the front end to the global allocator. Each byte helper fills an
 * aligned 40-byte buffer with a canary, acts on one offset/count range, and then requires that
 * only the bytes inside that range changed. CopyStringBounded is checked for termination, zero
 * padding up to size, and never touching index size. The MemorySystem tests replace
 * MemorySystem::globalAllocator and put it back afterwards, either by hand or through
 * Testing::ScopedGlobalAllocator, so each test leaves the global as it found it.
 */
#include "core/ByteTools.h"
#include "core/MemorySystem.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace Work;

namespace
{
// This differs from both inside values (0 and 0x3C), so a byte left unwritten inside the range
// fails just as a stray write outside it does.
constexpr uint8_t canary = 0xA5;

struct ByteRange
{
    uint32_t offset, count;
};

// These cover an empty range, an aligned start, and odd starts and lengths. The largest end is 8 +
// 16 = 24, so every range stays inside the 40-byte buffer.
constexpr ByteRange byteRanges[] = { { 0, 0 }, { 0, 12 }, { 8, 16 }, { 4, 12 }, { 2, 6 }, { 1, 7 }, { 3, 13 } };

// This walks the whole buffer, not just the range, so writes before offset or at and after offset
// + count are caught. For example, {2, 6} requires bytes 2 to 7 to equal inside and bytes 0, 1 and
// 8 to 39 to remain canary.
void expectOnlyRangeChanged (const uint8_t* buffer, size_t size, ByteRange r, uint8_t inside)
{
    for (size_t i = 0; i < size; ++i)
    {
        const bool within = i >= r.offset && i < r.offset + r.count;
        EXPECT_EQ (buffer[i], within ? inside : canary)
            << "byte " << i << " offset " << r.offset << " count " << r.count;
    }
}
} // namespace

TEST (ByteTools, ZeroBytesClearsExactlyTheRange)
{
    for (auto r : byteRanges)
    {
        // Fixing the start at an 8-byte boundary turns each offset into a known misalignment. The
        // buffer is refilled on every pass, so ranges cannot affect each other.
        alignas (8) std::array<uint8_t, 40> buffer;
        buffer.fill (canary);
        ZeroBytes (buffer.data() + r.offset, r.count);
        expectOnlyRangeChanged (buffer.data(), buffer.size(), r, 0);
    }
}

TEST (ByteTools, CopyBytesCopiesExactlyTheRange)
{
    for (auto r : byteRanges)
    {
        alignas (8) std::array<uint8_t, 40> buffer, source;
        buffer.fill (canary);
        source.fill (0x3C);
        // Source and destination use the same offset, so both pointers have the same misalignment.
        CopyBytes (buffer.data() + r.offset, source.data() + r.offset, r.count);
        expectOnlyRangeChanged (buffer.data(), buffer.size(), r, 0x3C);
    }
}

TEST (ByteTools, CopyStringBoundedAlwaysTerminates)
{
    struct Case
    {
        size_t sourceLength;
        uint32_t size;
        size_t expectedLength;
    };

    const Case cases[] = {
        { 1022, 1024, 1022 }, // fits with room to spare
        { 10, 1024, 10 },     // short source, rest zero
        { 1023, 1024, 1023 }, // exactly size - 1 characters
        { 2000, 1024, 1023 }, // truncated and terminated
        { 5, 1, 0 },          // room for the terminator only
    };

    for (const auto& c : cases)
    {
        std::string source (c.sourceLength, 'x');
        // This is one byte larger than the biggest size (1024), so dst[c.size] is always in bounds
        // and acts as a sentinel that must keep its '#'.
        std::array<char, 1025> dst;
        dst.fill ('#');

        CopyStringBounded (dst.data(), c.size, source.c_str());

        EXPECT_EQ (std::strlen (dst.data()), c.expectedLength) << "source " << c.sourceLength;
        // Every byte from the end of the text up to size - 1 must be zero, so the helper pads
        // rather than only terminating. In the {5, 1, 0} case only dst[0] is checked.
        for (size_t i = c.expectedLength; i < c.size; ++i)
            ASSERT_EQ (dst[i], 0) << "index " << i;
        EXPECT_EQ (dst[c.size], '#') << "wrote past size";
    }
}

TEST (ByteTools, CopyStringBoundedWithSizeZeroWritesNothing)
{
    char dst[4] = { 'a', 'b', 'c', 'd' };
    // With size zero the destination comes back unchanged, and all four bytes keep their original
    // values.
    EXPECT_EQ (CopyStringBounded (dst, 0, "hello"), dst);
    EXPECT_EQ (std::string (dst, 4), "abcd");
}

TEST (MemorySystem, SystemAllocatorLifecycle)
{
    auto* before = MemorySystem::globalAllocator;
    // Clearing the global first means CreateSystemAllocator starts from no allocator. The saved
    // pointer is restored at the end.
    MemorySystem::globalAllocator = nullptr;

    ASSERT_TRUE (MemorySystem::CreateSystemAllocator());
    void* block = MemorySystem::Allocate (64);
    ASSERT_NE (block, nullptr);
    std::memset (block, 1, 64);
    MemorySystem::Free (block);
    // Freeing null must be accepted while an allocator is installed.
    MemorySystem::Free (nullptr);
    MemorySystem::DestroyAllocator();
    // DestroyAllocator leaves the global null, not dangling.
    EXPECT_EQ (MemorySystem::globalAllocator, nullptr);

    MemorySystem::globalAllocator = before;
}

#ifdef NDEBUG
TEST (MemorySystem, CallsWithoutAllocatorAreHarmless)
{
    auto* before = MemorySystem::globalAllocator;
    MemorySystem::globalAllocator = nullptr;

    // With no allocator installed, Allocate reports failure by returning null.
    EXPECT_EQ (MemorySystem::Allocate (16), nullptr);
    MemorySystem::Free (reinterpret_cast<void*> (0x1234)); // must not be dereferenced
    MemorySystem::DestroyAllocator();

    MemorySystem::globalAllocator = before;
}
#endif

TEST (MemorySystem, NewAndDeleteGoThroughTheGlobalAllocator)
{
    Testing::CountingAllocator counting;
    // The counting allocator is installed for this scope, and GetLiveBlocks reports how many
    // blocks are still outstanding.
    Testing::ScopedGlobalAllocator scope (counting);

    struct Thing
    {
        int a, b;
    };

    auto* thing = MemorySystem::New<Thing> (Thing { 3, 4 });
    ASSERT_NE (thing, nullptr);
    EXPECT_EQ (thing->b, 4);
    EXPECT_EQ (counting.GetLiveBlocks(), 1);
    MemorySystem::Delete (thing);
    EXPECT_EQ (counting.GetLiveBlocks(), 0);

    Testing::FailingAllocator failing;
    Testing::ScopedGlobalAllocator failScope (failing);
    // The nested scope swaps in an allocator that fails. New then returns null instead of
    // constructing into nothing, and the scopes unwind in reverse order.
    EXPECT_EQ (MemorySystem::New<Thing>(), nullptr);
}
