#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Work
{
/**
    Runs a call that may wait without bound (a JACK client library waiting for a
    server that does not answer) on a thread of its own, so that the message thread
    waits for it no longer than it chooses.

    The message thread starts a call and waits for it up to a deadline; a call that
    returns meanwhile is as good as one made directly. One that does not goes on by
    itself: IsRunning stays true until it returns, and TakeLateReturn then reports
    its end once no call runs, so that the message thread can follow up on a later
    tick, even when another call has started meanwhile. One call runs at a time.
    Nothing ever joins the thread: a call that never returns costs its thread and
    whatever it holds, and the program can still end.

    Started, waited for and asked on the message thread only; the call itself runs
    on the call's thread.
*/
class DeviceCall
{
public:
    DeviceCall() = default;
    ~DeviceCall();

    /** Starts call on a thread of its own and waits up to waitMs (0: not at all).
        True when it returned meanwhile; false when it still runs, or when another
        call still ran and this one was not started. */
    bool Run (std::function<void()> call, int waitMs);

    /** A call has started and not yet returned. */
    bool IsRunning() const noexcept;

    /** How long (Work::NowMs) the call that runs has run; 0 when none runs. */
    int64_t RunningForMs() const noexcept;

    /** True once after a call that outlived its wait has returned, as soon as no
        call runs. */
    bool TakeLateReturn() noexcept;

private:
    struct State;
    std::shared_ptr<State> state;
    int64_t startedMs = 0;
    bool late = false;

    DeviceCall (const DeviceCall&) = delete;
    DeviceCall& operator= (const DeviceCall&) = delete;
};
} // namespace Work
