/*
 * All channels share one contiguous float vector; Build lays out one pointer per channel into it,
 * and Clear and Release work through those pointers.
 */
#include "engine/audio/BufferPatch.h"

#include "core/ByteTools.h"

namespace Work
{
void BufferPatch::Build (int numChannelsToBuild, uint32_t maxBlockSizeToUse)
{
    // Releasing first means a refused size leaves the patch unbuilt rather than keeping the old
    // buffers.
    Release();

    if (numChannelsToBuild <= 0 || maxBlockSizeToUse == 0)
        return;

    storage.assign ((size_t) numChannelsToBuild * maxBlockSizeToUse, 0.0f);

    // Channel c starts c * maxBlockSize floats in: with a size of 512, channel 1 starts at float
    // 512.
    for (int c = 0; c < numChannelsToBuild; ++c)
        channels.push_back (storage.data() + (size_t) c * maxBlockSizeToUse);

    numChannels = numChannelsToBuild;
    maxBlockSize = maxBlockSizeToUse;
}

void BufferPatch::Clear (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const uint32_t n = (uint32_t) numSamples < maxBlockSize ? (uint32_t) numSamples : maxBlockSize;

    for (auto* channel : channels)
        ZeroBytes (channel, n * (uint32_t) sizeof (float));
}

void BufferPatch::Release()
{
    storage = {};
    channels = {};
    numChannels = 0;
    maxBlockSize = 0;
}
} // namespace Work
