#pragma once

#include <cstdint>

namespace Work
{
/**
    Watches the blocks of a device that claims to run: when none has arrived for
    stallMs, the device has stopped without saying so (an ALSA device whose thread
    ended on an error reports nothing and still claims to play).

    stallMs is long beside any real block period (8192 samples at 22.05 kHz take
    372 ms) and short enough to show a stop soon. The time runs from the last tick
    that saw the count move, so a message thread that was busy for a while does not
    count as a stall: the blocks that arrived meanwhile moved the count.

    The owner decides what a stall means: a device of an audio server
    (AudioDevice::IsServerType) reports its own stops when the server goes, so its
    blocks stop only while the server is paused or busy, and closing and opening
    it again would only wait for the server as well. The blocks come back when
    the server goes on.

    Message thread only.
*/
class BlockWatch
{
public:
    static constexpr int64_t stallMs = 1500;

    enum class Change
    {
        none,
        stalled, ///< no block for stallMs while the device claims to run
        resumed  ///< blocks arrive again after a stall
    };

    /** Called on every tick with whether the device claims to run and its block count. */
    Change Check (bool running, uint32_t blockCount, int64_t nowMs) noexcept
    {
        if (!running || blockCount != lastCount)
        {
            lastCount = blockCount;
            lastMoveMs = nowMs;
            const bool wasStalled = stalled;
            stalled = false;
            return wasStalled && running ? Change::resumed : Change::none;
        }

        if (stalled || nowMs - lastMoveMs < stallMs)
            return Change::none;

        stalled = true;
        return Change::stalled;
    }

    bool IsStalled() const noexcept { return stalled; }

private:
    uint32_t lastCount = 0;
    int64_t lastMoveMs = 0;
    bool stalled = false;
};
} // namespace Work
