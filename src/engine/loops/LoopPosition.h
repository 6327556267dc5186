#pragma once

#include <cstdint>

namespace Work
{
/** Brings a position computed in signed 64-bit arithmetic into 0 .. length - 1
    with a true modulo, so no negative intermediate can wrap to a huge unsigned
    position. A length of 0 gives 0. Every loop and part position goes through it. */
inline uint32_t WrapPosition (int64_t position, uint32_t length) noexcept
{
    if (length == 0)
        return 0;

    const int64_t r = position % (int64_t) length;
    return (uint32_t) (r < 0 ? r + length : r);
}
} // namespace Work
