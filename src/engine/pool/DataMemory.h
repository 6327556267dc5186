#pragma once

#include "core/MemorySystem.h"

#include <cstdint>
#include <new>
#include <utility>

namespace Work
{
/**
    The audio-data pool: one block reserved once at start-up and carved up by a
    first-fit, address-ordered, coalescing allocator. Every loop object and every
    buffer of recorded audio comes from here, so the audio thread never touches
    the system heap.

    Each allocation is preceded by a 16-byte header (next free, previous free,
    payload size, state). The links are 32-bit byte offsets from the pool block
    rather than pointers, which keeps the header at 16 bytes on 64-bit machines
    (the pool is always well below 4 GiB); offset 0 means "none".

    The free list is kept sorted by address with both links consistent at all
    times, and a released block merges with its free neighbours at once, so the
    list never holds two adjacent blocks. The free-byte figure is kept as a
    running count so it can be read on the audio thread every block.

    There is no lock: the audio thread allocates and frees while it runs, and the
    message thread only while the audio callback is held out or stopped.
*/
class DataMemory : public MemorySystem::Allocator
{
public:
    /** Creates the global pool object (empty) with the global allocator; the
        instance stays null when that fails. */
    static void CreateInstance();

    /** Releases the pool block if still held, destroys the object, clears the instance. */
    static void DestroyInstance();

    static DataMemory* GetInstance() noexcept { return instance; }

    DataMemory() = default;
    ~DataMemory() override;

    /** Reserves a block of size bytes from the global allocator; the payload
        available is size - 16. Sizes too small for one header are refused.
        Returns true when the pool holds a block (also when it already did). */
    bool Reserve (uint32_t size, bool unused = false);

    bool IsReserved() const noexcept { return block != nullptr; }

    /** First-fit allocation of size bytes, 16-byte aligned; null when nothing
        is large enough, when size is 0 or when no block is reserved. */
    void* Allocate (uint32_t size) override;

    /** Returns a block to the pool. Null, pointers outside the pool and blocks
        that are not currently allocated are ignored. */
    void Free (void* payload) override;

    void CheckForLeaks() override {}

    /** Bytes in use, 16 bytes of header included for every allocated block. */
    uint32_t GetUsedBytes() const noexcept { return usedBytes; }

    /** Sum of the payload sizes of all free blocks. Constant time. */
    uint32_t GetFreeBytes() const noexcept { return freeBytes; }

    /** Returns the pool block to the global allocator and forgets everything in it. */
    void ReleasePool();

    /** Payload bytes of the whole pool after reservation. */
    uint32_t GetReservedBytes() const noexcept { return reservedBytes; }

    uint32_t GetFreeBlockCount() const noexcept { return freeBlockCount; }

    /** Walks the free list and checks address order, both links, merging and the
        running counts. For tests and diagnostics; never on the audio thread. */
    bool CheckFreeList() const;

    /** Constructs a T in pool memory; null when the pool cannot supply it. */
    template <typename T, typename... Args>
    T* New (Args&&... args)
    {
        void* memory = Allocate ((uint32_t) sizeof (T));
        return memory != nullptr ? new (memory) T (std::forward<Args> (args)...) : nullptr;
    }

    /** Destroys an object made by New and returns its memory to the pool. */
    template <typename T>
    void Delete (T* object)
    {
        if (object == nullptr)
            return;

        object->~T();
        Free (object);
    }

    DataMemory (const DataMemory&) = delete;
    DataMemory& operator= (const DataMemory&) = delete;

private:
    struct Header
    {
        uint32_t next;     // offset of the next free header, 0 when none or allocated
        uint32_t previous; // offset of the previous free header, 0 when none or allocated
        uint32_t size;     // payload bytes, a multiple of 16
        uint32_t state;    // allocated or free marker
    };

    static_assert (sizeof (Header) == 16);

    Header* At (uint32_t offset) const noexcept;
    uint32_t OffsetOf (const Header* header) const noexcept;
    uint32_t EndOf (uint32_t offset) const noexcept;
    void Unlink (uint32_t offset) noexcept;
    void ReplaceInList (uint32_t oldOffset, uint32_t newOffset) noexcept;
    void InsertAfter (uint32_t previous, uint32_t offset) noexcept;

    static DataMemory* instance;

    uint32_t freeHead = 0;
    uint32_t reservedBytes = 0;
    uint32_t usedBytes = 0;
    uint32_t freeBytes = 0;
    uint32_t freeBlockCount = 0;
    uint32_t firstHeader = 0;
    char* block = nullptr;
};
} // namespace Work
