#pragma once

#include "engine/loops/Part.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Work::Testing
{
/** Drives a Part block by block with synthetic input and keeps everything it
    played. Commands are issued at absolute sample times: the rig runs blocks up
    to the one containing the time and passes the offset into it as the delay. */
class PartRig
{
public:
    static constexpr uint32_t numInputs = 2, numOutputs = 10;

    explicit PartRig (
        uint32_t blockSize, std::function<float (uint64_t)> inputSignal = [] (uint64_t) { return 0.0f; }) :
        part ('A'),
        n (blockSize), signal (std::move (inputSignal))
    {
        for (uint32_t c = 0; c < numInputs; ++c)
        {
            in[c].assign (n, 0.0f);
            inputs[c] = in[c].data();
        }

        for (uint32_t c = 0; c < numOutputs; ++c)
        {
            out[c].assign (n, 0.0f);
            outputs[c] = out[c].data();
        }
    }

    void Block (bool reverse = false)
    {
        for (uint32_t i = 0; i < n; ++i)
            in[0][i] = in[1][i] = signal (now + i);

        for (auto& channel : out)
            std::fill (channel.begin(), channel.end(), 0.0f);

        part.Process (inputs, outputs, n, reverse);

        for (uint32_t c = 0; c < numOutputs; ++c)
            heard[c].insert (heard[c].end(), out[c].begin(), out[c].end());

        now += n;
    }

    /** Runs blocks until the next block contains the absolute sample time. */
    void RunTo (uint64_t time, bool reverse = false)
    {
        while (now + n <= time)
            Block (reverse);
    }

    /** Runs to time and returns the delay of time within the next block. */
    uint32_t At (uint64_t time, bool reverse = false)
    {
        RunTo (time, reverse);
        return (uint32_t) (time - now);
    }

    /** A part with a finished main loop of exactly length samples (a multiple of
        12, at least 100) recorded from input 0 onto output 0. */
    void RecordMainLoop (uint32_t length, uint64_t startTime = 0)
    {
        part.StartMainLoop (0, 0, 1, At (startTime));
        // Stopped far enough ahead that the closing fade ends exactly at the end.
        part.StopMainLoopRecording (At (startTime + length - 51) + 51);

        for (int i = 0; i < 100000 && !part.HasMainLoopFinished(); ++i)
            Block();
    }

    Part part;
    uint32_t n;
    std::function<float (uint64_t)> signal;
    uint64_t now = 0;
    std::vector<float> in[numInputs], out[numOutputs], heard[numOutputs];
    const float* inputs[numInputs];
    float* outputs[numOutputs];
};
} // namespace Work::Testing
