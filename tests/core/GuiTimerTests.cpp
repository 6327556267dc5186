/*
 * Tests GuiTimer, whose timerCallback calls each listed GuiTimerClient in list order, with the
 * clock time and the milliseconds since the timer was made. A fake clock set through
 * SetClockForTesting makes those times exact. Most tests call timerCallback by hand through tick.
 * The last test runs a real message loop to check Start and Stop.
 */
#include "core/GuiTimer.h"
#include "core/NowMs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Work;

namespace
{
// Read by fakeClock; tests move time forward by assigning to it.
int64_t fakeNow = 0;
int64_t fakeClock() noexcept { return fakeNow; }

struct FakeClock
{
    explicit FakeClock (int64_t start)
    {
        fakeNow = start;
        SetClockForTesting (fakeClock);
    }

    // Clears the override, so a later test does not read fakeNow.
    ~FakeClock() { SetClockForTesting (nullptr); }
};

/** Writes its name into a shared log when called, then runs an optional action. */
struct LoggingClient : GuiTimerClient
{
    LoggingClient (std::string nameToUse, std::string& logToUse) : name (std::move (nameToUse)), log (logToUse) {}

    void GuiTimerCallback (const juce::Time& now, int ms) override
    {
        log += name;
        lastNow = now.toMilliseconds();
        lastElapsed = ms;

        if (action)
            action();
    }

    std::string name;
    std::string& log;
    std::function<void()> action;
    int64_t lastNow = -1;
    int lastElapsed = -1;
};

std::string tick (GuiTimer& timer, std::string& log)
{
    // Clearing first makes the returned log hold only this tick's calls.
    log.clear();
    timer.timerCallback();
    return log;
}
} // namespace

// RemoveClient drops one entry per call, the first match. "ABA" becomes "BA", and removing a
// client that is not listed (c, or a after all its entries are gone) changes nothing.
TEST (GuiTimer, CallsClientsInListOrderWithDuplicates)
{
    std::string log;
    LoggingClient a ("A", log), b ("B", log), c ("C", log);
    GuiTimer timer (15);

    EXPECT_EQ (tick (timer, log), "");

    timer.AddClient (&a);
    timer.AddClient (&b);
    timer.AddClient (&a);
    EXPECT_EQ (tick (timer, log), "ABA");

    timer.RemoveClient (&c);
    EXPECT_EQ (tick (timer, log), "ABA");

    timer.RemoveClient (&a);
    EXPECT_EQ (tick (timer, log), "BA");

    timer.RemoveClient (&a);
    timer.RemoveClient (&a);
    EXPECT_EQ (tick (timer, log), "B");
}

// The divisor 8 is checked as returned for an interval of 15.
TEST (GuiTimer, PassesTheClockAndTimeSinceCreation)
{
    FakeClock clock (5000);
    std::string log;
    LoggingClient a ("A", log);
    GuiTimer timer (15);
    timer.AddClient (&a);

    EXPECT_EQ (timer.GetTickCount(), 0);
    EXPECT_EQ (timer.GetRefreshDivisor(), 8);

    for (int n = 1; n <= 10; ++n)
    {
        fakeNow = 5000 + 15 * n + (n == 10 ? 3 : 0); // the tenth tick comes late
        timer.timerCallback();
        EXPECT_EQ (timer.GetTickCount(), n);
        EXPECT_EQ (a.lastNow, fakeNow);
    }

    // The tenth tick is at 5000 + 150 + 3 = 5153, so the elapsed time from creation at 5000 is
    // 153.
    EXPECT_EQ (a.lastElapsed, 153) << "measured from creation, not from the previous tick";
}

// The list may change mid-tick. A removed later client is skipped in the same tick ("AC"), an
// added one is called in it ("ABD"), and an earlier or self removal shows only from the next tick.
TEST (GuiTimer, ClientsMayChangeTheListDuringATick)
{
    using Action = std::function<void (GuiTimer&, LoggingClient*)>; // on the clients array, 'A' at 0

    struct Case
    {
        const char* name;
        const char* listedClients;
        char actingClient;
        Action action; // run once, in the acting client's first call
        const char* firstTick;
        const char* secondTick;
    };

    auto removes = [] (std::vector<int> indices) -> Action
    {
        return [indices] (GuiTimer& t, LoggingClient* c)
        {
            for (int i : indices)
                t.RemoveClient (&c[i]);
        };
    };

    const Case cases[] = {
        { "removes itself", "ABC", 'A', removes ({ 0 }), "ABC", "BC" },
        { "removes a later client", "ABC", 'A', removes ({ 1 }), "AC", "AC" },
        { "removes an earlier client", "ABC", 'B', removes ({ 0 }), "ABC", "BC" },
        { "last removes every client", "ABC", 'C', removes ({ 0, 1, 2 }), "ABC", "" },
        { "removes the first of a duplicate", "ABA", 'B', removes ({ 0 }), "ABA", "BA" },
        { "adds a client", "AB", 'A', [] (GuiTimer& t, LoggingClient* c) { t.AddClient (&c[3]); }, "ABD", "ABD" },
    };

    for (const auto& c : cases)
    {
        std::string log;
        LoggingClient clients[] = { { "A", log }, { "B", log }, { "C", log }, { "D", log } };
        GuiTimer timer (15);

        for (const char* p = c.listedClients; *p != 0; ++p)
            timer.AddClient (&clients[*p - 'A']);

        auto& actor = clients[c.actingClient - 'A'];
        bool done = false;
        // The done flag keeps the action to one run, so the second tick shows the list as changed,
        // not changed again.
        actor.action = [&]
        {
            if (!done)
                c.action (timer, clients);
            done = true;
        };

        EXPECT_EQ (tick (timer, log), c.firstTick) << c.name;
        EXPECT_EQ (tick (timer, log), c.secondTick) << c.name;
    }
}

// A 200 ms loop at 15 ms gives at least one tick; the 50 ms after Stop must give none.
TEST (GuiTimer, TicksFromTheMessageLoopOnceStarted)
{
    juce::ScopedJuceInitialiser_GUI messageManager;
    std::string log;
    LoggingClient a ("A", log);
    GuiTimer timer (15);
    timer.AddClient (&a);

    timer.Start();
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 15);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    timer.Stop();

    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_GE (timer.GetTickCount(), 1);
    EXPECT_GE (a.lastElapsed, 15);

    const int ticks = timer.GetTickCount();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (timer.GetTickCount(), ticks) << "ticked after Stop";
}
