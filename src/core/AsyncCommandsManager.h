#pragma once

#include "core/MemorySystem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Work
{
/**
    A fixed-capacity ring of plain records between exactly one producer thread and
    one consumer thread. Neither side blocks, locks or allocates after construction.

    The ring holds at most capacity - 1 records: one slot always stays free, so the
    record that GetNextCommand returned keeps its contents until the consumer's next
    GetNextCommand on the same ring, even while the producer fills the ring.

    count is the only shared word; the producer publishes a record by adding 1 after
    the copy, and the consumer releases the slot by adding -1 after taking the pointer.
*/
template <typename T>
class AsyncCommandsManager
{
    static_assert (std::is_trivially_copyable_v<T>, "ring records are copied as plain bytes");
    static_assert (alignof (T) <= alignof (std::max_align_t), "ring storage is aligned for ordinary types only");

public:
    explicit AsyncCommandsManager (unsigned long capacityToUse) :
        buffer (static_cast<T*> (allocateStorage (capacityToUse))),
        capacity (buffer != nullptr ? (uint32_t) capacityToUse : 0)
    {
        // Without storage the ring is both full and empty: every push fails, every pop is null.
    }

    ~AsyncCommandsManager()
    {
        if (buffer != nullptr)
            MemorySystem::Free (buffer);
    }

    AsyncCommandsManager (const AsyncCommandsManager&) = delete;
    AsyncCommandsManager& operator= (const AsyncCommandsManager&) = delete;

    /** Producer: copies the record in, or returns false and drops it when full. */
    bool RegisterCommand (const T& record)
    {
        const int64_t c = count.fetch_add (0);

        if (c >= (int64_t) capacity - 1)
            return false;

        std::memcpy (static_cast<void*> (buffer + writeIndex), &record, sizeof (T));
        writeIndex = (writeIndex + 1) % capacity;
        count.fetch_add (1);
        return true;
    }

    /** The same as RegisterCommand, for callers that ignore the result. */
    bool RegisterCommandDontWorryAboutLostOnes (const T& record) { return RegisterCommand (record); }

    /** Consumer: removes and returns the oldest record, or null when empty. The
        pointer stays valid until the next GetNextCommand on this ring. */
    T* GetNextCommand()
    {
        if (count.fetch_add (0) == 0)
            return nullptr;

        T* record = buffer + readIndex;
        readIndex = (readIndex + 1) % capacity;
        count.fetch_add (-1);
        return record;
    }

    uint32_t GetCapacity() const noexcept { return capacity; }

private:
    static void* allocateStorage (unsigned long slots)
    {
        if (slots == 0 || slots > UINT32_MAX / sizeof (T))
            return nullptr;

        return MemorySystem::Allocate ((uint32_t) (slots * sizeof (T)));
    }

    T* const buffer;
    uint32_t readIndex = 0;
    uint32_t writeIndex = 0;
    std::atomic<int32_t> count { 0 };
    const uint32_t capacity;
};
} // namespace Work
