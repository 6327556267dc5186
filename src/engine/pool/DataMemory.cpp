/*
 * Implements the pool allocator. Reserve takes one block from MemorySystem and lays a single free
 * header over it. Allocate walks the address-sorted free list for the first block big enough and
 * splits it. Free validates the pointer, reinserts its header in address order and merges it with
 * adjacent free neighbours. All links are offsets from block, resolved through At, with 0 as the
 * end marker, so no header may sit at offset 0; usedBytes, freeBytes and freeBlockCount are
 * adjusted on every split, unlink and merge, and CheckFreeList recomputes them.
 */
#include "engine/pool/DataMemory.h"

#include <cassert>
#include <cstddef>

namespace Work
{
namespace
{
constexpr uint32_t headerBytes = 16;
// Distinct values for the header state field; Free refuses any header that does not carry the
// allocated value.
constexpr uint32_t allocatedMark = 0xA110CA7Eu;
constexpr uint32_t freeMark = 0xF4EEB10Cu;
} // namespace

DataMemory* DataMemory::instance = nullptr;

void DataMemory::CreateInstance()
{
    if (instance == nullptr)
        instance = MemorySystem::New<DataMemory>();
}

void DataMemory::DestroyInstance()
{
    // The instance is cleared first, so GetInstance already returns null while the destructor
    // releases the pool block.
    auto* pool = instance;
    instance = nullptr;
    MemorySystem::Delete (pool);
}

DataMemory::~DataMemory() { ReleasePool(); }

bool DataMemory::Reserve (uint32_t size, bool)
{
    if (block != nullptr)
        return true;

    // The lower bound leaves room for the alignment slack plus one free header; the upper bound
    // keeps size + headerBytes from wrapping.
    if (size < 2 * headerBytes || size > UINT32_MAX - headerBytes)
        return false;

    auto* raw = static_cast<char*> (MemorySystem::Allocate (size + headerBytes));

    if (raw == nullptr)
        return false;

    const auto rawAddress = reinterpret_cast<uintptr_t> (raw);
    // Rounds raw + 16 down to a multiple of 16, so the first header lies 1 to 16 bytes into the
    // raw block (raw ending in 0x08 gives firstHeader 8); payloads are then 16-byte aligned and
    // offset 0 stays free to mean none.
    const auto firstAddress = (rawAddress + headerBytes) & ~uintptr_t (15);

    block = raw;
    firstHeader = (uint32_t) (firstAddress - rawAddress); // 1 to 16, never 0
    // One header is taken for the first free block and the rest rounded down, so the pool end
    // firstHeader + 16 + reservedBytes stays within size + 16; for size 1000 and firstHeader 8,
    // reservedBytes is 976 and the pool ends at byte 1000.
    reservedBytes = (size - headerBytes) & ~uint32_t (15);
    usedBytes = 0;
    freeBytes = reservedBytes;
    freeBlockCount = 1;
    freeHead = firstHeader;

    auto* first = At (firstHeader);
    *first = { 0, 0, reservedBytes, freeMark };
    return true;
}

void DataMemory::ReleasePool()
{
    if (block != nullptr)
        MemorySystem::Free (block);

    block = nullptr;
    freeHead = firstHeader = 0;
    reservedBytes = usedBytes = freeBytes = freeBlockCount = 0;
}

DataMemory::Header* DataMemory::At (uint32_t offset) const noexcept
{
    return reinterpret_cast<Header*> (block + offset);
}

uint32_t DataMemory::OffsetOf (const Header* header) const noexcept
{
    return (uint32_t) (reinterpret_cast<const char*> (header) - block);
}

uint32_t DataMemory::EndOf (uint32_t offset) const noexcept { return offset + headerBytes + At (offset)->size; }

void DataMemory::Unlink (uint32_t offset) noexcept
{
    // Removing the first free block moves freeHead on; the cleared links are what Free later
    // asserts for an allocated header.
    auto* header = At (offset);

    if (header->previous != 0)
        At (header->previous)->next = header->next;
    else
        freeHead = header->next;

    if (header->next != 0)
        At (header->next)->previous = header->previous;

    header->next = header->previous = 0;
}

// The new header takes the old one's list position, which keeps address order only because it lies
// inside the old block, before any later free block.
void DataMemory::ReplaceInList (uint32_t oldOffset, uint32_t newOffset) noexcept
{
    auto* oldHeader = At (oldOffset);
    auto* newHeader = At (newOffset);
    newHeader->next = oldHeader->next;
    newHeader->previous = oldHeader->previous;

    if (newHeader->previous != 0)
        At (newHeader->previous)->next = newOffset;
    else
        freeHead = newOffset;

    if (newHeader->next != 0)
        At (newHeader->next)->previous = newOffset;

    oldHeader->next = oldHeader->previous = 0;
}

// A previous of 0 inserts at the front of the list.
void DataMemory::InsertAfter (uint32_t previous, uint32_t offset) noexcept
{
    auto* header = At (offset);
    header->previous = previous;
    header->next = previous != 0 ? At (previous)->next : freeHead;

    if (previous != 0)
        At (previous)->next = offset;
    else
        freeHead = offset;

    if (header->next != 0)
        At (header->next)->previous = offset;
}

void* DataMemory::Allocate (uint32_t size)
{
    if (block == nullptr || size == 0 || size > UINT32_MAX - 15)
        return nullptr;

    // Rounding to 16 keeps the header after a split aligned; the size limit above keeps this
    // addition from wrapping.
    const uint32_t rounded = (size + 15) & ~uint32_t (15);
    uint32_t offset = freeHead;

    while (offset != 0 && At (offset)->size < rounded)
        offset = At (offset)->next;

    if (offset == 0)
        return nullptr;

    auto* header = At (offset);

    // Sizes are multiples of 16, so the remainder is 0, 16 or at least 32, and only from 32 up
    // does a split leave a free block with payload; otherwise the caller gets the whole block, up
    // to 16 bytes more than asked. A 128-byte free block and a 40-byte request give rounded 48, a
    // free header at offset + 64 with 64 bytes, and freeBytes down by 64.
    if (header->size - rounded > headerBytes)
    {
        const uint32_t rest = offset + headerBytes + rounded;
        *At (rest) = { 0, 0, header->size - rounded - headerBytes, freeMark };
        ReplaceInList (offset, rest);
        header->size = rounded;
        freeBytes -= rounded + headerBytes;
    }
    else
    {
        Unlink (offset);
        freeBytes -= header->size;
        --freeBlockCount;
    }

    header->state = allocatedMark;
    // Used bytes include the header, so used + free + 16 per free block always equals
    // reservedBytes + 16.
    usedBytes += header->size + headerBytes;
    return block + offset + headerBytes;
}

void DataMemory::Free (void* payload)
{
    if (payload == nullptr || block == nullptr)
        return;

    const auto address = reinterpret_cast<uintptr_t> (payload);
    const auto first = reinterpret_cast<uintptr_t> (block) + firstHeader + headerBytes;
    const auto end = first + reservedBytes;

    // Only addresses on the 16-byte payload grid inside the pool are accepted; anything else
    // asserts and is then ignored.
    if (address < first || address >= end || (address - first) % 16 != 0)
    {
        assert (false && "Free of a pointer that does not belong to the pool");
        return;
    }

    const uint32_t offset = (uint32_t) (address - reinterpret_cast<uintptr_t> (block)) - headerBytes;
    auto* header = At (offset);

    if (header->state != allocatedMark)
    {
        assert (false && "Free of a pool block that is not allocated");
        return;
    }

    assert (header->next == 0 && header->previous == 0);
    usedBytes -= header->size + headerBytes;
    freeBytes += header->size;
    ++freeBlockCount;
    header->state = freeMark;

    uint32_t previous = 0;
    uint32_t next = freeHead;

    // Finds the free neighbours by address: previous ends as the last free block before offset,
    // next as the first after it.
    while (next != 0 && next < offset)
    {
        previous = next;
        next = At (next)->next;
    }

    InsertAfter (previous, offset);

    // Merging with the following block first lets the size folded into previous below already
    // include it; each merge turns a header into payload and removes one free block.
    if (next != 0 && EndOf (offset) == next)
    {
        header->size += At (next)->size + headerBytes;
        Unlink (next);
        freeBytes += headerBytes;
        --freeBlockCount;
    }

    if (previous != 0 && EndOf (previous) == offset)
    {
        At (previous)->size += header->size + headerBytes;
        Unlink (offset);
        freeBytes += headerBytes;
        --freeBlockCount;
    }
}

bool DataMemory::CheckFreeList() const
{
    if (block == nullptr)
        return freeHead == 0 && freeBlockCount == 0 && freeBytes == 0 && usedBytes == 0;

    uint32_t count = 0, bytes = 0, previous = 0;
    const uint32_t poolEnd = firstHeader + headerBytes + reservedBytes;

    for (uint32_t offset = freeHead; offset != 0; offset = At (offset)->next)
    {
        const auto* header = At (offset);

        if (++count > freeBlockCount || header->previous != previous || header->state != freeMark ||
            header->size % 16 != 0 || EndOf (offset) > poolEnd)
            return false;

        // EndOf (previous) equal to offset means two adjacent free blocks that were not merged;
        // greater means overlap.
        if (previous != 0 && (previous >= offset || EndOf (previous) >= offset))
            return false; // out of order, overlapping or not merged

        bytes += header->size;
        previous = offset;
    }

    // Every byte from the first header to the pool end belongs to exactly one header plus payload,
    // hence the identity with reservedBytes + 16.
    return count == freeBlockCount && bytes == freeBytes &&
           (uint64_t) freeBytes + usedBytes + 16ull * count == (uint64_t) reservedBytes + 16;
}
} // namespace Work
