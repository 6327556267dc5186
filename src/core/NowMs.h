#pragma once

#include <cstdint>

namespace Work
{
/**
    The program's one clock: monotonic milliseconds since an arbitrary start. Every
    event time, audio block time and timer tick comes from here, so a change of the
    wall clock never reaches the looper's delay arithmetic.
*/
int64_t NowMs() noexcept;

/** Tests replace the clock with a function of their own; null restores the real one. */
using ClockFunction = int64_t (*)() noexcept;
void SetClockForTesting (ClockFunction clock) noexcept;
} // namespace Work
