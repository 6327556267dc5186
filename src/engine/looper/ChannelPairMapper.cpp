/*
 * Translates unit masks and the per-channel activity table into device-channel terms and back:
 * width 1 passes values through, width 2 ties unit i to device bits 2i and 2i + 1, and any other
 * width gives zeros.
 */
#include "engine/looper/ChannelPairMapper.h"

namespace Work
{
uint32_t ChannelPairMapper::WidenMask (uint32_t unitMask) const noexcept
{
    if (width == 1)
        return unitMask;

    if (width != 2)
        return 0;

    uint32_t result = 0;

    // Example: unit mask 0b101 gives 0x33; only units 0 to 15 fit in the 32-bit result.
    for (uint32_t i = 0; i < 16; ++i)
        if ((unitMask & (1u << i)) != 0)
            result |= 3u << (2 * i);

    return result;
}

uint32_t ChannelPairMapper::NarrowMask (uint32_t channelMask) const noexcept
{
    if (width == 1)
        return channelMask;

    if (width != 2)
        return 0;

    uint32_t result = 0;

    // Only the even bit of each pair counts, so 0x30 gives 0b100 and a lone odd bit gives 0.
    for (uint32_t i = 0; i < 16; ++i)
        if ((channelMask & (1u << (2 * i))) != 0)
            result |= 1u << i;

    return result;
}

void ChannelPairMapper::NarrowActivityTable (const uint32_t* table, uint32_t* result) const noexcept
{
    for (int i = 0; i < 32; ++i)
    {
        if (width == 1)
            result[i] = table[i];
        else if (width == 2 && i < 16)
            result[i] = NarrowMask (table[2 * i]);
        else
            result[i] = 0;
    }
}
} // namespace Work
