/*
 * Tests DeviceCall, which runs a function on another thread and waits up to a given number of
 * milliseconds for it. A call that returns in time behaves like a direct call. One that outlives
 * its wait keeps running alone, refuses further calls until it ends, and reports its late return
 * exactly once through TakeLateReturn. HeldCall blocks until the test releases it, and
 * WaitWhileRunning polls IsRunning for about 5 s.
 */
#include "engine/audio/DeviceCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Work
{
namespace
{
/** A call that waits until the test lets it return, as a client library waits for
    a server that does not answer. */
struct HeldCall
{
    void operator()()
    {
        // Recorded before blocking, so the test can still check the calling thread after Run has
        // stopped waiting for it.
        onCallThread.store (std::this_thread::get_id() != testThread);
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate covers spurious wake-ups. Because Release sets free under the same mutex,
        // a release that comes before the wait begins is not lost.
        released.wait (lock, [this] { return free; });
        wrote = 42; // read by the test once the call has returned
    }

    void Release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        free = true;
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
    int wrote = 0;
    const std::thread::id testThread = std::this_thread::get_id();
    std::atomic<bool> onCallThread { false };
};

bool WaitWhileRunning (const DeviceCall& call)
{
    for (int waited = 0; call.IsRunning() && waited < 5000; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    return !call.IsRunning();
}

TEST (DeviceCallThreadTests, ACallThatReturnsInTimeIsAsIfMadeDirectly)
{
    DeviceCall call;
    int wrote = 0;
    bool onCallThread = false;
    const auto testThread = std::this_thread::get_id();

    EXPECT_TRUE (call.Run (
        [&]
        {
            onCallThread = std::this_thread::get_id() != testThread;
            wrote = 7;
        },
        5000));

    EXPECT_EQ (wrote, 7);
    EXPECT_TRUE (onCallThread);
    EXPECT_FALSE (call.IsRunning());
    EXPECT_FALSE (call.TakeLateReturn());
}

TEST (DeviceCallThreadTests, ACallThatOutlivesItsWaitGoesOnAloneAndReportsItsReturnOnce)
{
    DeviceCall call;
    HeldCall held;

    const auto from = std::chrono::steady_clock::now();
    // With a 100 ms wait, Run gives up while HeldCall still blocks; the next check allows Run up
    // to 3 s to come back.
    EXPECT_FALSE (call.Run ([&held] { held(); }, 100));
    EXPECT_LT (std::chrono::steady_clock::now() - from, std::chrono::seconds (3));
    EXPECT_TRUE (call.IsRunning());
    EXPECT_FALSE (call.TakeLateReturn());

    // One call at a time: another is not started while the first runs.
    bool secondRan = false;
    // Even a zero wait returns false while the first call occupies the DeviceCall; secondRan
    // staying false below shows this function was dropped, not queued.
    EXPECT_FALSE (call.Run ([&secondRan] { secondRan = true; }, 0));

    held.Release();
    ASSERT_TRUE (WaitWhileRunning (call));
    EXPECT_TRUE (call.TakeLateReturn());
    EXPECT_FALSE (call.TakeLateReturn());
    EXPECT_EQ (held.wrote, 42);
    EXPECT_TRUE (held.onCallThread.load());
    EXPECT_FALSE (secondRan);

    // And a later call runs again.
    EXPECT_TRUE (call.Run ([&secondRan] { secondRan = true; }, 5000));
    EXPECT_TRUE (secondRan);
}

TEST (DeviceCallThreadTests, ALateReturnIsReportedAlsoWhenAnotherCallRanBeforeItWasTaken)
{
    DeviceCall call;
    HeldCall held;
    EXPECT_FALSE (call.Run ([&held] { held(); }, 50));
    held.Release();
    ASSERT_TRUE (WaitWhileRunning (call));

    // A successful Run in between does not clear the late-return flag: it is still reported, and
    // only once.
    EXPECT_TRUE (call.Run ([] {}, 5000));
    EXPECT_TRUE (call.TakeLateReturn());
    EXPECT_FALSE (call.TakeLateReturn());
}
} // namespace
} // namespace Work
