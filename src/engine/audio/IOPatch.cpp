/*
 * Build sizes the spare buffers and pointer lists once, so the Patch calls only fill those lists
 * each block, taking a device channel where there is one and a spare otherwise.
 */
#include "engine/audio/IOPatch.h"

#include "core/ByteTools.h"

namespace Work
{
juce::String IOPatch::Build (const juce::String& nameToUse, int numInputsToPatch, int numOutputsToPatch,
                             uint32_t maxBlockSizeToUse)
{
    Clear();

    name = nameToUse;
    // Negative counts become 0, which leaves that side's spare patch unbuilt and its list empty.
    numInputs = juce::jmax (0, numInputsToPatch);
    numOutputs = juce::jmax (0, numOutputsToPatch);
    maxBlockSize = maxBlockSizeToUse;

    spareInputs.Build (numInputs, maxBlockSize);
    spareOutputs.Build (numOutputs, maxBlockSize);
    completedInputs.assign ((size_t) numInputs, nullptr);
    completedOutputs.assign ((size_t) numOutputs, nullptr);
    return {};
}

void IOPatch::Clear()
{
    name = {};
    spareInputs.Release();
    spareOutputs.Release();
    completedInputs = {};
    completedOutputs = {};
    numInputs = 0;
    numOutputs = 0;
    maxBlockSize = 0;
}

const float** IOPatch::PatchInputs (const float* const* deviceInputs, int numDeviceInputs) noexcept
{
    for (int i = 0; i < numInputs; ++i)
    {
        // A null device pointer is treated like a missing channel and gets a spare.
        const float* device = i < numDeviceInputs ? deviceInputs[i] : nullptr;
        completedInputs[(size_t) i] = device != nullptr ? device : spareInputs.GetChannels()[i];
    }

    return completedInputs.data();
}

float** IOPatch::PatchOutputs (float* const* deviceOutputs, int numDeviceOutputs, int numSamples) noexcept
{
    for (int i = 0; i < numOutputs; ++i)
    {
        float* device = i < numDeviceOutputs ? deviceOutputs[i] : nullptr;

        if (device != nullptr)
        {
            completedOutputs[(size_t) i] = device;
            continue;
        }

        // The spare is zeroed each block because a client may have written into it during the last
        // block; at most maxBlockSize samples are zeroed even when numSamples is larger.
        float* spare = spareOutputs.GetChannels()[i];
        ZeroBytes (spare, (uint32_t) juce::jlimit (0, (int) maxBlockSize, numSamples) * (uint32_t) sizeof (float));
        completedOutputs[(size_t) i] = spare;
    }

    return completedOutputs.data();
}
} // namespace Work
