#pragma once

#include <cstdint>

namespace Work
{
/**
    The samples of one write, read or mix on a block chain: up to two channel
    pointers into the caller's buffers, a count and the loop position where the
    span applies. For reversed operations the position is the one just after the
    span's last loop sample.

    Writes only read through the channel pointers; reads add into them.
*/
struct BlockSpan
{
    float* channel[2] = { nullptr, nullptr };
    uint32_t count = 0;
    uint32_t position = 0;
    uint32_t channels = 0;

    /** Points the span at buffers[0 .. channels-1] + offset; further pointers are null. */
    void Set (float* const* buffers, uint32_t offset, uint32_t numSamples, uint32_t loopPosition,
              uint32_t numChannels) noexcept
    {
        count = numSamples;
        position = loopPosition;
        channels = numChannels < 2 ? numChannels : 2;

        for (uint32_t c = 0; c < 2; ++c)
            channel[c] = c < channels && buffers[c] != nullptr ? buffers[c] + offset : nullptr;
    }

    /** The same over input buffers, which the chain operations only read. */
    void Set (const float* const* buffers, uint32_t offset, uint32_t numSamples, uint32_t loopPosition,
              uint32_t numChannels) noexcept
    {
        Set (const_cast<float* const*> (buffers), offset, numSamples, loopPosition, numChannels);
    }
};
} // namespace Work
