/*
 * Keeps the global allocator: a SystemAllocator built in malloc'd memory is installed and torn
 * down here. Allocate and Free forward to whatever the pointer holds, and do nothing when it is
 * null.
 */
#include "core/MemorySystem.h"

#include <cassert>
#include <cstdlib>

namespace Work
{
namespace MemorySystem
{
Allocator* globalAllocator = nullptr;

bool CreateSystemAllocator (bool)
{
    void* memory = std::malloc (sizeof (SystemAllocator));
    globalAllocator = memory != nullptr ? new (memory) SystemAllocator() : nullptr;
    return globalAllocator != nullptr;
}

void DestroyAllocator()
{
    if (globalAllocator == nullptr)
        return;

    // The leak check runs while the pointer is still set; after it is cleared, any later Allocate
    // returns null.
    globalAllocator->CheckForLeaks();
    auto* system = dynamic_cast<SystemAllocator*> (globalAllocator);
    globalAllocator = nullptr;

    // Only a SystemAllocator is destroyed here, and its memory goes back to free as it came from
    // malloc.
    if (system != nullptr)
    {
        system->~SystemAllocator();
        std::free (system);
    }
}

void* Allocate (uint32_t size)
{
    assert (globalAllocator != nullptr && "Allocate called while the core services are stopped");
    return globalAllocator != nullptr ? globalAllocator->Allocate (size) : nullptr;
}

void Free (void* block)
{
    assert (globalAllocator != nullptr && "Free called while the core services are stopped");

    if (globalAllocator != nullptr)
        globalAllocator->Free (block);
}
} // namespace MemorySystem

void* SystemAllocator::Allocate (uint32_t size) { return std::malloc (size); }

void SystemAllocator::Free (void* block) { std::free (block); }
} // namespace Work
