#pragma once

#include <iosfwd>
#include <string>

namespace Work::Testing
{
/**
    Drives a real looper (2 inputs, 8 mono loop channels) headless from a text script
    and prints what happened, one JSON object per line. The statements:

        rate R | block N | latency IN OUT        before the first run
        input CH silence | const V | impulse PERIOD AMP | sine FREQ AMP | index
        setting NAME VALUE
        post NAME ARGS... [@ MS]                  through the poster a button uses
        reset | run N | dump | record FILE
        meters on                                 the program's 12 level meters, fed every block

    Block B is the B-th block processed, counted from 0; its time is B x block x 1000 /
    rate milliseconds, truncated. Posts and dumps refer to the current block: the one
    the next run processes. Posts count as audio-thread posts.

    Output lines: {"block":B,"notify":CODE,"v1":X,"v2":Y}, {"block":B,"text":"..."} and
    {"block":B,"state":{...}}; once the meters are on, each state line is followed by
    {"block":B,"meters":{"inputs":[[LEVEL,PEAK],...],"loops":[...],"outputs":[...]}}
    in dB. Run returns 0, or 2 after writing "line N: ..." to the error stream for a
    script error.
*/
int RunLooperScenario (std::istream& script, std::ostream& out, std::ostream& errors);
} // namespace Work::Testing
