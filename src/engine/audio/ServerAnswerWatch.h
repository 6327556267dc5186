#pragma once

#include <cstdint>

namespace Work
{
/**
    Decides, tick by tick, whether the audio server of the running device counts as
    not answering, for what the user is shown and may reach: the status and message
    lines, and the options' device selector, which calls the framework's device
    manager straight from a click (a call on a JACK server that stopped answering
    waits for as long as it does not).

    The server counts as not answering once a check of it has waited for
    slowCheckMs (a healthy JACK server answers the check in 30 to 60 ms, one that
    is not there refuses it in about 5), or the running server device's blocks
    have stayed away for a gap: a few block periods, and at least shortestGapMs,
    long enough that a block merely late under load (an xrun delays the next
    block by about a period) is no alarm, short enough that a click right after
    the server stopped finds the selector held.

    It counts as answering again only once it has answered for settleMs on end, so
    that blocks that come and go never make the lines or the selector blink: every
    alarm lasts at least that long, and a run of late blocks keeps it up until they
    run smoothly again. The audio device holds the one watch, which every owner
    that shows the server updates and reads (AudioDevice::FollowServer), so the
    lines and the selector change at the same moments, within a tick.

    Message thread only; times on the Work::NowMs clock.
*/
class ServerAnswerWatch
{
public:
    static constexpr int64_t shortestGapMs = 50;
    static constexpr int64_t gapBlockPeriods = 4;
    static constexpr int64_t settleMs = 250;
    static constexpr int64_t slowCheckMs = 200;

    /** How long blocks may stay away before the server counts as not answering;
        blockPeriodMs is 0 before the first block. */
    static int64_t GapMs (double blockPeriodMs) noexcept
    {
        const auto periods = (int64_t) (blockPeriodMs * (double) gapBlockPeriods + 0.5);
        return periods > shortestGapMs ? periods : shortestGapMs;
    }

    /** checkHolds: a check of the server has waited for slowCheckMs; blocksMissingMs: how long the running
        server device's blocks have stayed away (0 when none runs or they arrive).
        True while the server counts as not answering. */
    bool Update (bool checkHolds, int64_t blocksMissingMs, double blockPeriodMs, int64_t nowMs) noexcept
    {
        if (checkHolds || blocksMissingMs >= GapMs (blockPeriodMs))
        {
            alarm = true;
            lastAlarmMs = nowMs;
        }
        else if (alarm && nowMs - lastAlarmMs >= settleMs)
        {
            alarm = false;
        }

        return alarm;
    }

    bool DoesNotAnswer() const noexcept { return alarm; }

private:
    bool alarm = false;
    int64_t lastAlarmMs = 0;
};
} // namespace Work
