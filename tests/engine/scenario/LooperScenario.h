#pragma once

#include <iosfwd>
#include <string>

namespace Work::Testing
{
/**
    Drives a real looper (2 inputs, 8 mono loop channels) headless from a text script
    and prints what happened, one JSON object per line. The statements:

        rate R | latency IN OUT | pool KB        before the first run
        block N                                   0 to 4096 samples, at any point
        device RATE INPUTS OUTPUTS IN-LAT OUT-LAT a device change, at any point
        input CH silence | const V | impulse PERIOD AMP | sine FREQ AMP | index
        setting NAME VALUE
        post NAME ARGS... [@ MS]                  through the poster a button uses
        reset | run N | dump | record FILE
        meters on                                 the program's 12 level meters, fed every block
        check                                     from here on, check the invariants
        ui-reset 0|1                              reset after 2002 as the interface does
        repeat N STATEMENT                        the statement N times (1 to 100000)

    Block B is the B-th block processed, counted from 0. The clock counts the samples
    run since the last rate change: with one block size and rate, block B's time is
    B x block x 1000 / rate milliseconds, truncated. Posts and dumps refer to the
    current block: the one the next run processes. Posts count as audio-thread posts.
    A device with fewer inputs or outputs than the program's gives silence on the others.

    With check on, after every block the loop channels and mix must be finite, no
    loop may record with the transport stopped, the recording table must list
    every recording whose end is not planned, and the multiplier and the play
    position must be in range; every dump checks these again (the state may have
    changed since the last block) and also the pool figures and the last snapshot
    against the looper's state.

    Output lines: {"block":B,"notify":CODE,"v1":X,"v2":Y}, {"block":B,"text":"..."} and
    {"block":B,"state":{...}}; once the meters are on, each state line is followed by
    {"block":B,"meters":{"inputs":[[LEVEL,PEAK],...],"loops":[...],"outputs":[...]}}
    in dB. Run returns 0; 2 after writing "line N: ..." to the error stream for a
    script error; 1 after "line N: check failed: ..." for a broken invariant.
*/
int RunLooperScenario (std::istream& script, std::ostream& out, std::ostream& errors);
} // namespace Work::Testing
