#include "core/GuiTimer.h"

#include "core/NowMs.h"

namespace Work
{
GuiTimer::GuiTimer (int intervalMsToUse) : intervalMs (intervalMsToUse), startTimeMs (NowMs()) {}

GuiTimer::~GuiTimer() { stopTimer(); }

void GuiTimer::Start() { startTimer (intervalMs); }

void GuiTimer::Stop() { stopTimer(); }

void GuiTimer::AddClient (GuiTimerClient* client)
{
    jassert (client != nullptr);

    if (client != nullptr)
        clients.add (client);
}

void GuiTimer::RemoveClient (GuiTimerClient* client)
{
    const int index = clients.indexOf (client);

    if (index < 0)
        return;

    clients.remove (index);

    // Keep the running tick on the client that follows the one it last called.
    if (index <= callingIndex)
        --callingIndex;
}

void GuiTimer::timerCallback()
{
    const int64_t nowMs = NowMs();
    const juce::Time now (nowMs);
    const int elapsed = (int) (nowMs - startTimeMs);
    ++tickCount;

    // The list may change under the loop, so its size is read on every step.
    for (callingIndex = 0; callingIndex < clients.size(); ++callingIndex)
        if (auto* client = clients.getUnchecked (callingIndex))
            client->GuiTimerCallback (now, elapsed);

    callingIndex = -1;
}
} // namespace Work
