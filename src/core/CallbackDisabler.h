#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <thread>

namespace Work
{
namespace CallbackDisabler
{
/**
    Lets the message thread hold a real-time callback (audio block, MIDI dispatch,
    MIDI capture) out of its work without a mutex and without the real-time side
    ever waiting.

    An object whose callback can be held out inherits Manager. The real-time side
    wraps every callback in a ScopedCallback and does its work only when the scope's
    allowed flag is true. The message thread either calls Disable/Enable (hold and go
    on at once) or takes a ScopedDisable, which raises the hold and then waits until
    any callback already inside its scope has left, so that the message thread may
    then change what the callback uses until the scope ends. Holds nest.

    The handshake is Dekker-style: the real-time side raises callbackRunning and then
    reads disableCount; the message side raises disableCount and then reads
    callbackRunning. Every one of those four accesses is sequentially consistent, so
    at least one side sees the other: either the message thread waits, or the
    callback skips its work. Do not weaken them to acquire/release.

    callbackRunning counts the callbacks inside their scope rather than being a flag,
    so a manager stays correct even if two real-time threads ever run its callback
    at the same time: the waiting side waits until every one of them has left.
*/
class Manager
{
public:
    Manager() = default;
    Manager (const Manager&) = delete;
    Manager& operator= (const Manager&) = delete;

    /** Message thread: raises a hold without waiting; a running callback finishes normally. */
    void Disable() noexcept { disableCount.fetch_add (1); }

    /** Message thread: releases a hold raised by Disable. */
    void Enable() noexcept
    {
        [[maybe_unused]] const int32_t previous = disableCount.fetch_add (-1);
        assert (previous > 0 && "Enable without a matching Disable");
    }

private:
    friend class ScopedCallback;
    friend class ScopedDisable;

    std::atomic<int32_t> disableCount { 0 };
    std::atomic<int32_t> callbackRunning { 0 };
};

/** Real-time side: made at the top of every callback. Never waits. */
class ScopedCallback
{
public:
    explicit ScopedCallback (Manager& managerToUse) noexcept : allowed (enter (managerToUse)), manager (managerToUse) {}

    ~ScopedCallback() { manager.callbackRunning.fetch_add (-1); }

    ScopedCallback (const ScopedCallback&) = delete;
    ScopedCallback& operator= (const ScopedCallback&) = delete;

    /** True when no hold was in force as the callback entered: do the work. */
    const bool allowed;

private:
    static bool enter (Manager& m) noexcept
    {
        m.callbackRunning.fetch_add (1);
        return m.disableCount.load() == 0;
    }

    Manager& manager;
};

/**
    Message-thread side: raises a hold, waits until no callback is inside its scope
    and releases the hold when it goes out of scope. Never make one on the thread
    that runs the callback: it would wait for ever.
*/
class ScopedDisable
{
public:
    explicit ScopedDisable (Manager& managerToUse) noexcept : manager (managerToUse)
    {
        manager.disableCount.fetch_add (1);

        while (manager.callbackRunning.load() != 0)
            std::this_thread::yield();
    }

    ~ScopedDisable() { manager.disableCount.fetch_add (-1); }

    ScopedDisable (const ScopedDisable&) = delete;
    ScopedDisable& operator= (const ScopedDisable&) = delete;

private:
    Manager& manager;
};
} // namespace CallbackDisabler
} // namespace Work
