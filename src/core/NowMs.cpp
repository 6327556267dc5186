/*
 * Gives steady-clock milliseconds, or the value of a test's clock while one is installed through
 * the atomic pointer.
 */
#include "core/NowMs.h"

#include <atomic>
#include <chrono>

namespace Work
{
namespace
{
std::atomic<ClockFunction> testClock { nullptr };
}

int64_t NowMs() noexcept
{
    // Acquire pairs with the release store in SetClockForTesting.
    if (auto clock = testClock.load (std::memory_order_acquire))
        return clock();

    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

void SetClockForTesting (ClockFunction clock) noexcept { testClock.store (clock, std::memory_order_release); }
} // namespace Work
