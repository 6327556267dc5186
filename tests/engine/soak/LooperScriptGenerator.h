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

/** The kind of scripts a soak draws. */
enum class SoakProfile
{
    standard,   ///< block sizes 0 to 4096, runs of up to 3000 blocks
    smallBlocks ///< block sizes 1 to 32, small pools, commands a few blocks apart
};

/**
    Random scenario scripts for the looper soak (see LooperScenario.h for the
    statements). Every script turns the checks on and then mixes posts of every
    poster (mostly valid arguments, some just out of range, some extreme), event
    times up to a million milliseconds away, runs of 1 to 3000 blocks, block sizes
    from 0 to 4096, device changes, settings, signals and resets. Its blocks and
    samples are bounded, so one script runs for at most a few seconds.

    The small-block profile keeps blocks at 1 to 32 samples, always reserves a
    small pool and packs the posts into runs of a few blocks, so that commands
    meet the recordings' closing fades, which outlast such blocks.

    The same seed, index and profile always give the same script.
*/
GeneratedScript GenerateLooperScript (uint64_t seed, uint64_t index, SoakProfile profile = SoakProfile::standard);

/** The profile named on a command line ("standard", "small-blocks"); false for
    any other name. */
bool ParseSoakProfile (const std::string& name, SoakProfile& profile);
} // namespace Work::Testing
