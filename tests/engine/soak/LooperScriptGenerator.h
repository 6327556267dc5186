#pragma once

#include <cstdint>
#include <string>

namespace Work::Testing
{
/** One generated scenario script and what it asks of the looper. */
struct GeneratedScript
{
    std::string text;
    int64_t posts = 0;  ///< post statements
    int64_t blocks = 0; ///< blocks run
};

/**
    Random scenario scripts for the looper soak (see LooperScenario.h for the
    statements). Every script turns the checks on and then mixes posts of every
    poster (mostly valid arguments, some just out of range, some extreme), event
    times up to a million milliseconds away, runs of 1 to 3000 blocks, block sizes
    from 0 to 4096, device changes, settings, signals and resets. Its blocks and
    samples are bounded, so one script runs for at most a few seconds.

    The same seed and index always give the same script.
*/
GeneratedScript GenerateLooperScript (uint64_t seed, uint64_t index);
} // namespace Work::Testing
