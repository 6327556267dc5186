#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Work
{
/**
    A set of block buffers of one maximum size, allocated once on the message
    thread so that the audio thread only zeroes and fills them. A built patch has
    at least one channel.
*/
class BufferPatch
{
public:
    virtual ~BufferPatch() = default;

    /** Replaces the buffers by numChannels zero-filled buffers of maxBlockSize samples. */
    void Build (int numChannels, uint32_t maxBlockSize);

    /** Zeroes the first numSamples samples of every buffer (clamped to the buffer size). */
    void Clear (int numSamples) noexcept;

    /** Frees the buffers; the patch is no longer built. */
    void Release();

    bool IsBuilt() const noexcept { return numChannels != 0; }
    int GetNumChannels() const noexcept { return numChannels; }
    uint32_t GetMaxBlockSize() const noexcept { return maxBlockSize; }

    /** The channel list: numChannels pointers, each to maxBlockSize samples. */
    float** GetChannels() noexcept { return channels.data(); }

private:
    std::vector<float> storage;
    std::vector<float*> channels;
    int numChannels = 0;
    uint32_t maxBlockSize = 0;
};
} // namespace Work
