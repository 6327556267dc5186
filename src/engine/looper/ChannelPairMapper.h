#pragma once

#include <cstdint>

namespace Work
{
/**
    Converts between units (inputs or loop channels as the user sees them) and device
    channels: one device channel per unit in a mono configuration, two in a stereo one.
*/
class ChannelPairMapper
{
public:
    explicit ChannelPairMapper (int channelsPerUnit = 1) : width (channelsPerUnit) {}

    int GetWidth() const noexcept { return width; }

    /** Unit mask to device-channel mask (width 2: bit i sets bits 2i and 2i + 1). */
    uint32_t WidenMask (uint32_t unitMask) const noexcept;

    /** Device-channel mask to unit mask (width 2: bit 2i gives bit i). */
    uint32_t NarrowMask (uint32_t channelMask) const noexcept;

    /** The Part's 32-word activity table by device channel into 32 words by unit. */
    void NarrowActivityTable (const uint32_t* table, uint32_t* result) const noexcept;

private:
    int width;
};
} // namespace Work
