/*
 * Zero-length calls never reach memset or memcpy; CopyStringBounded zero-fills first, so strncpy's
 * size - 1 limit leaves the last byte 0.
 */
#include "core/ByteTools.h"

#include <cstring>

namespace Work
{
void ZeroBytes (void* p, uint32_t n)
{
    if (n > 0)
        std::memset (p, 0, n);
}

void CopyBytes (void* dst, const void* src, uint32_t n)
{
    if (n > 0)
        std::memcpy (dst, src, n);
}

char* CopyStringBounded (char* dst, uint32_t size, const char* src)
{
    if (size == 0)
        return dst;

    ZeroBytes (dst, size);
    std::strncpy (dst, src, size - 1);
    return dst;
}
} // namespace Work
