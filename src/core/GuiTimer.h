#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Work
{
/** Something the user interface's periodic tick calls on the message thread. */
class GuiTimerClient
{
public:
    virtual ~GuiTimerClient() = default;

    /** now carries Work::NowMs() milliseconds, the clock of every event time in
        the program (not a calendar time); msSinceTimerCreated counts from the
        timer's creation, not from the previous tick. */
    virtual void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) = 0;
};

/**
    The user interface's one periodic tick: a juce::Timer that calls every
    registered client in list order. A client added twice is called twice.

    Clients may add or remove clients, themselves included, from inside their
    callback: a client removed during a tick is not called again, and every client
    still registered is called once in that tick. Clients are not owned; each
    removes itself before it is destroyed.

    Message thread only.
*/
class GuiTimer : public juce::Timer
{
public:
    explicit GuiTimer (int intervalMs);
    ~GuiTimer() override;

    void Start();
    void Stop();

    void AddClient (GuiTimerClient* client);

    /** Removes the first occurrence of client; nothing when it is not registered. */
    void RemoveClient (GuiTimerClient* client);

    /** Ticks so far; 1 during the first tick. */
    int GetTickCount() const noexcept { return tickCount; }

    /** Meters spread their repaints over this many ticks. */
    int GetRefreshDivisor() const noexcept { return refreshDivisor; }

    void timerCallback() override;

private:
    juce::Array<GuiTimerClient*> clients;
    const int intervalMs;
    const int64_t startTimeMs;
    int tickCount = 0;
    const int refreshDivisor = 8;

    /** Position of the client being called during a tick, else -1. */
    int callingIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (GuiTimer)
};
} // namespace Work
