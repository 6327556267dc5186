#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace Work
{
namespace MemorySystem
{
/**
    The program's one replaceable allocator, for everything allocated outside
    ordinary object creation: ring storage, singletons and the audio pool's block.
    The audio-data pool implements the same interface for recorded audio.
*/
class Allocator
{
public:
    virtual ~Allocator() = default;

    /** Returns an uninitialised block of size bytes, or null. */
    virtual void* Allocate (uint32_t size) = 0;
    virtual void Free (void* block) = 0;
    virtual void CheckForLeaks() {}
};

/** The current allocator; null before the core services start and after they stop. */
extern Allocator* globalAllocator;

/** Installs a heap allocator as the global allocator; the argument is ignored. */
bool CreateSystemAllocator (bool unused = false);

/** Calls the global allocator's leak check, deletes it and clears the pointer. */
void DestroyAllocator();

/** Allocates through the global allocator; null when there is none. */
void* Allocate (uint32_t size);

/** Frees through the global allocator; does nothing when there is none. */
void Free (void* block);

/** Constructs a T in memory from the global allocator; null when that fails. */
template <typename T, typename... Args>
T* New (Args&&... args)
{
    static_assert (alignof (T) <= alignof (std::max_align_t), "allocators align blocks for ordinary types only");
    void* memory = Allocate ((uint32_t) sizeof (T));
    return memory != nullptr ? new (memory) T (static_cast<Args&&> (args)...) : nullptr;
}

/** Destroys an object made by New and returns its memory. */
template <typename T>
void Delete (T* object)
{
    if (object == nullptr)
        return;

    object->~T();
    Free (object);
}
} // namespace MemorySystem

/** The heap allocator: malloc and free. */
class SystemAllocator : public MemorySystem::Allocator
{
public:
    void* Allocate (uint32_t size) override;
    void Free (void* block) override;
};
} // namespace Work
