#pragma once

#include <cstdint>

namespace Work
{
/**
    Decides, tick by tick, whether the audio tab's device selector is held out of
    reach because the audio server may not answer.

    The selector calls the framework's device manager straight from a click, and a
    call on a JACK server that stopped answering waits for as long as it does not.
    So the selector is held as soon as a check of the server waits, or the running
    server device's blocks have stayed away for a gap: a few block periods, and at
    least shortestGapMs, long enough that a block merely late under load (an xrun
    delays the next block by about a period) is no alarm, short enough that a click
    right after the server stopped finds the selector held.

    A hold ends only once the server has answered for settleMs on end, so that
    blocks that come and go never make the selector blink: every hold lasts at
    least that long, and a run of late blocks keeps it held until they run
    smoothly again.

    Message thread only; times on the Work::NowMs clock.
*/
class SelectorHold
{
public:
    static constexpr int64_t shortestGapMs = 50;
    static constexpr int64_t gapBlockPeriods = 4;
    static constexpr int64_t settleMs = 250;

    /** How long blocks may stay away before the server counts as not answering;
        blockPeriodMs is 0 before the first block. */
    static int64_t GapMs (double blockPeriodMs) noexcept
    {
        const auto periods = (int64_t) (blockPeriodMs * (double) gapBlockPeriods + 0.5);
        return periods > shortestGapMs ? periods : shortestGapMs;
    }

    /** checkWaits: a server check waits; blocksMissingMs: how long the running
        server device's blocks have stayed away (0 when none runs or they arrive).
        True while the selector is held. */
    bool Update (bool checkWaits, int64_t blocksMissingMs, double blockPeriodMs, int64_t nowMs) noexcept
    {
        if (checkWaits || blocksMissingMs >= GapMs (blockPeriodMs))
        {
            held = true;
            lastAlarmMs = nowMs;
        }
        else if (held && nowMs - lastAlarmMs >= settleMs)
        {
            held = false;
        }

        return held;
    }

    bool IsHeld() const noexcept { return held; }

private:
    bool held = false;
    int64_t lastAlarmMs = 0;
};
} // namespace Work
