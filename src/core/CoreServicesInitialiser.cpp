/*
 * Starts the global allocator before the string tools and stops them in the reverse order, so the
 * allocator outlives the string tools.
 */
#include "core/CoreServicesInitialiser.h"

#include "core/MemorySystem.h"
#include "core/StringTools.h"

namespace Work
{
CoreServicesInitialiser::CoreServicesInitialiser (const char*, bool)
{
    MemorySystem::CreateSystemAllocator();
    StringTools::CreateInstance();
}

CoreServicesInitialiser::~CoreServicesInitialiser()
{
    StringTools::DestroyInstance();
    MemorySystem::DestroyAllocator();
}
} // namespace Work
