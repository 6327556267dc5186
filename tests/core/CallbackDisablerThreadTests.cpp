#include "core/CallbackDisabler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

using namespace Work;
using namespace Work::CallbackDisabler;

namespace
{
/** A real-time callback that enters its scope, reports that it is inside and
    stays there until released. */
class BlockedCallback
{
public:
    explicit BlockedCallback (Manager& manager) :
        thread (
            [this, &manager]
            {
                ScopedCallback callback (manager);
                allowed = callback.allowed;
                inside.count_down();
                release.wait();
            })
    {
        inside.wait();
    }

    ~BlockedCallback() { Leave(); }

    void Leave()
    {
        if (!thread.joinable())
            return;

        release.count_down();
        thread.join();
    }

    bool allowed = false;

private:
    std::latch inside { 1 }, release { 1 };
    std::thread thread;
};

/** Takes a ScopedDisable on its own thread and holds it until released. */
class DisablingThread
{
public:
    explicit DisablingThread (Manager& manager) :
        thread (
            [this, &manager]
            {
                ScopedDisable hold (manager);
                holding = true;
                release.wait();
            })
    {
    }

    ~DisablingThread()
    {
        release.count_down();
        thread.join();
    }

    bool IsHolding() const { return holding.load(); }

    void WaitUntilHolding() const
    {
        while (!holding.load())
            std::this_thread::yield();
    }

private:
    std::atomic<bool> holding { false };
    std::latch release { 1 };
    std::thread thread;
};

bool callbackAllowed (Manager& manager)
{
    ScopedCallback callback (manager);
    return callback.allowed;
}

void letOtherThreadsRun() { std::this_thread::sleep_for (std::chrono::milliseconds (30)); }
} // namespace

TEST (CallbackDisablerThreads, ScopedDisableWaitsForTheRunningCallback)
{
    Manager manager;
    BlockedCallback running (manager);
    EXPECT_TRUE (running.allowed);

    DisablingThread disabler (manager);
    letOtherThreadsRun();
    EXPECT_FALSE (disabler.IsHolding()) << "returned while a callback was inside its work";

    running.Leave();
    disabler.WaitUntilHolding();
    EXPECT_FALSE (callbackAllowed (manager));
}

TEST (CallbackDisablerThreads, ScopedDisableWaitsForEveryOverlappingCallback)
{
    Manager manager;
    BlockedCallback first (manager), second (manager);

    DisablingThread disabler (manager);
    letOtherThreadsRun();
    EXPECT_FALSE (disabler.IsHolding());

    first.Leave();
    letOtherThreadsRun();
    EXPECT_FALSE (disabler.IsHolding()) << "returned while the second callback was still inside";

    second.Leave();
    disabler.WaitUntilHolding();
    EXPECT_FALSE (callbackAllowed (manager));
}

TEST (CallbackDisablerThreads, WorkIsFrozenWhileAHoldIsInForce)
{
    // The callback's work touches a plain variable; the hold alone protects it.
    // A broken handshake lets the two threads touch it together, which shows as a
    // changed value here and as a data race under ThreadSanitizer.
    Manager manager;
    int64_t work = 0;
    std::atomic<int64_t> callsDone { 0 };
    std::atomic<bool> stop { false };

    std::thread realTime (
        [&]
        {
            while (!stop.load())
            {
                ScopedCallback callback (manager);

                if (callback.allowed)
                {
                    ++work;
                    callsDone.fetch_add (1);
                }
            }
        });

    constexpr int holds = 2000;
    int changedDuringHold = 0;

    for (int i = 0; i < holds; ++i)
    {
        // Take each hold while the callback is busy working.
        const int64_t before = callsDone.load();
        while (callsDone.load() == before)
            std::this_thread::yield();

        ScopedDisable hold (manager);
        const int64_t frozen = work;

        for (int spin = 0; spin < 20; ++spin)
            std::this_thread::yield();

        if (work != frozen)
            ++changedDuringHold;
    }

    stop = true;
    realTime.join();
    EXPECT_EQ (changedDuringHold, 0);
    EXPECT_GE (work, holds);
}
