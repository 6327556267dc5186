#include "engine/audio/DeviceCall.h"

#include "core/NowMs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Work
{
namespace
{
thread_local bool onCallThread = false;
}

// Shared with the call's thread, so that a call that outlives its owner still has
// somewhere to report its end.
struct DeviceCall::State
{
    std::mutex mutex;
    std::condition_variable returned;
    std::atomic<bool> done { false };
    int64_t startMs = 0;
};

DeviceCall::~DeviceCall() = default;

bool DeviceCall::Run (std::function<void()> call, int waitMs)
{
    if (IsRunning())
        return false;

    auto started = std::make_shared<State>();
    started->startMs = NowMs();
    state = started;
    late = false;

    std::thread (
        [started, call = std::move (call)]
        {
            onCallThread = true;
            call();
            onCallThread = false;

            const std::lock_guard<std::mutex> lock (started->mutex);
            started->done.store (true);
            started->returned.notify_all();
        })
        .detach();

    std::unique_lock<std::mutex> lock (started->mutex);

    if (started->returned.wait_for (lock, std::chrono::milliseconds (waitMs), [&] { return started->done.load(); }))
        return true;

    late = true;
    return false;
}

bool DeviceCall::IsRunning() const noexcept { return state != nullptr && !state->done.load(); }

int64_t DeviceCall::RunningForMs() const noexcept { return IsRunning() ? NowMs() - state->startMs : 0; }

bool DeviceCall::TakeLateReturn() noexcept
{
    if (!late || IsRunning())
        return false;

    late = false;
    return true;
}

bool DeviceCall::IsCallThread() noexcept { return onCallThread; }
} // namespace Work
