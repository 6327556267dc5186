#pragma once

#include "engine/audio/AudioCallbackClient.h"

namespace Work
{
/**
    Everything that processes one audio block: the looper, the mixer's channel
    processors and its buses. Audio thread only.

    inputs and outputs are lists of numSamples-long buffers whose count is fixed by
    the implementation; info is the block's time and rate (processors that do not
    need it accept null). Returns what the implementation documents (the mixer
    processors return numSamples, the looper 0).
*/
class Processor
{
public:
    virtual ~Processor() = default;
    virtual int Process (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) = 0;
};
} // namespace Work
