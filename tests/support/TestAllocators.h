#pragma once

#include "core/MemorySystem.h"

#include <atomic>
#include <cstdint>

namespace Work::Testing
{
/** A heap allocator that counts live blocks, for leak checks. */
class CountingAllocator : public MemorySystem::Allocator
{
public:
    void* Allocate (uint32_t size) override;
    void Free (void* block) override;

    int64_t GetLiveBlocks() const noexcept { return live.load(); }
    int64_t GetTotalAllocations() const noexcept { return total.load(); }

private:
    std::atomic<int64_t> live { 0 }, total { 0 };
};

/** Fails every allocation after the first allowedAllocations ones. */
class FailingAllocator : public MemorySystem::Allocator
{
public:
    explicit FailingAllocator (int allowedAllocations = 0) : allowed (allowedAllocations) {}

    void* Allocate (uint32_t size) override;
    void Free (void* block) override;

    int64_t GetLiveBlocks() const noexcept { return live; }

private:
    int allowed;
    int64_t live = 0;
};

/** Installs an allocator as the global one for the scope, restoring the previous. */
class ScopedGlobalAllocator
{
public:
    explicit ScopedGlobalAllocator (MemorySystem::Allocator& allocator) : previous (MemorySystem::globalAllocator)
    {
        MemorySystem::globalAllocator = &allocator;
    }

    ~ScopedGlobalAllocator() { MemorySystem::globalAllocator = previous; }

    ScopedGlobalAllocator (const ScopedGlobalAllocator&) = delete;
    ScopedGlobalAllocator& operator= (const ScopedGlobalAllocator&) = delete;

private:
    MemorySystem::Allocator* previous;
};
} // namespace Work::Testing
