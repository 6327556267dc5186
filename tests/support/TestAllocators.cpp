/*
 * Two allocators over malloc: one counts live and total blocks, the other gives a set number of
 * blocks, then null.
 */
#include "support/TestAllocators.h"

#include <cstdlib>

namespace Work::Testing
{
void* CountingAllocator::Allocate (uint32_t size)
{
    // A zero size asks malloc for one byte, so a success is a distinct block.
    void* block = std::malloc (size == 0 ? 1 : size);

    if (block != nullptr)
    {
        ++live;
        ++total;
    }

    return block;
}

void CountingAllocator::Free (void* block)
{
    if (block == nullptr)
        return;

    --live;
    std::free (block);
}

void* FailingAllocator::Allocate (uint32_t size)
{
    if (allowed <= 0)
        return nullptr;

    --allowed;
    ++live;
    return std::malloc (size == 0 ? 1 : size);
}

void FailingAllocator::Free (void* block)
{
    if (block == nullptr)
        return;

    --live;
    std::free (block);
}
} // namespace Work::Testing
