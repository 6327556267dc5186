#pragma once

#include "engine/audio/BufferPatch.h"

#include <juce_core/juce_core.h>

namespace Work
{
/**
    Completes the device's channel lists to the program's fixed channel counts.

    A device may offer fewer channels than the program works with: missing inputs
    are served from spare buffers that stay silent, missing outputs from spare
    buffers zeroed in every block (so whatever a client writes there is dropped).
    Device channels beyond the program's counts are left out of the lists.

    Build and Clear run on the message thread while no block runs; the Patch
    operations run on the audio thread and neither allocate nor wait.
*/
class IOPatch
{
public:
    virtual ~IOPatch() = default;

    /** Allocates the spare buffers and the lists; always returns an empty text. */
    juce::String Build (const juce::String& name, int numInputs, int numOutputs, uint32_t maxBlockSize);

    /** Frees everything; the counts and the maximum block size become 0. */
    void Clear();

    /** numInputs entries: the device's inputs, then silent spares. */
    const float** PatchInputs (const float* const* deviceInputs, int numDeviceInputs) noexcept;

    /** numOutputs entries: the device's outputs, then spares zeroed over numSamples. */
    float** PatchOutputs (float* const* deviceOutputs, int numDeviceOutputs, int numSamples) noexcept;

    int GetNumInputs() const noexcept { return numInputs; }
    int GetNumOutputs() const noexcept { return numOutputs; }
    uint32_t GetMaxBlockSize() const noexcept { return maxBlockSize; }

private:
    juce::String name;
    BufferPatch spareInputs, spareOutputs;
    std::vector<const float*> completedInputs;
    std::vector<float*> completedOutputs;
    int numInputs = 0;
    int numOutputs = 0;
    uint32_t maxBlockSize = 0;
};
} // namespace Work
