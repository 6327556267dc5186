#include "engine/audio/DeviceCall.h"

#include "core/NowMs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Work
{
// Shared with the call's thread, so that a call that outlives its owner still has
// somewhere to report its end.
struct DeviceCall::State
{
    std::mutex mutex;
    std::condition_variable returned;
    std::atomic<bool> done { false };
};

DeviceCall::~DeviceCall() = default;

bool DeviceCall::Run (std::function<void()> call, int waitMs)
{
    if (IsRunning())
        return false;

    auto started = std::make_shared<State>();
    state = started;
    startedMs = NowMs();

    std::thread (
        [started, call = std::move (call)]
        {
            call();

            const std::lock_guard<std::mutex> lock (started->mutex);
            started->done.store (true);
            started->returned.notify_all();
        })
        .detach();

    std::unique_lock<std::mutex> lock (started->mutex);

    if (started->returned.wait_for (lock, std::chrono::milliseconds (waitMs), [&] { return started->done.load(); }))
        return true;

    late = true; // kept until taken, whatever runs next
    return false;
}

bool DeviceCall::IsRunning() const noexcept { return state != nullptr && !state->done.load(); }

int64_t DeviceCall::RunningForMs() const noexcept { return IsRunning() ? NowMs() - startedMs : 0; }

bool DeviceCall::TakeLateReturn() noexcept
{
    if (!late || IsRunning())
        return false;

    late = false;
    return true;
}
} // namespace Work
