/*
 * Stresses detaching under load. One thread keeps delivering through the fake hub while the test
 * thread detaches with ScopedMidiInputDisabler, reallocates a table that the callback reads, and
 * reattaches. The callback counts every call that sees the detached flag set. The test expects
 * none, so no callback may still be running once detaching returns, and none may start before the
 * reattach.
 */
#include "midi/MidiInputCallbackManager.h"
#include "support/FakeMidiInputHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Work::MidiInputCallbackManager;
using Work::ScopedMidiInputDisabler;
using Work::Testing::FakeMidiInputHub;

namespace
{
/** Reads a table on the MIDI thread that the message thread rebuilds while detached. */
class TableReader : public MidiInputCallbackManager::MidiInputCallbackItem
{
public:
    explicit TableReader (MidiInputCallbackManager* manager) : MidiInputCallbackItem (manager)
    {
        table.resize (8, 1);
        AttachToManager();
    }

    ~TableReader() override { DetachFromManager(); }

    // Sums the whole table, which the test thread reallocates only while detached.
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override
    {
        int sum = 0;

        for (int value : table)
            sum += value;

        lastSum.store (sum);
        ++received;

        // A call that sees this flag ran during the window in which the table was being replaced.
        if (detached.load())
            ++receivedWhileDetached;
    }

    std::vector<int> table;
    std::atomic<int> lastSum { 0 }, received { 0 }, receivedWhileDetached { 0 };
    std::atomic<bool> detached { false };
};

TEST (MidiInputCallbackManagerThreads, DeliveryAgainstDetachAndReattach)
{
    FakeMidiInputHub hub ({ "in" });
    MidiInputCallbackManager manager (0);
    manager.SetInputHub (&hub);
    TableReader reader (&manager);

    std::atomic<bool> stop { false };
    std::thread midiThread (
        [&]
        {
            const auto message = juce::MidiMessage::controllerEvent (1, 7, 10);

            while (!stop.load())
                hub.Deliver ("in", message);
        });

    for (int round = 0; round < 300; ++round)
    {
        ScopedMidiInputDisabler scope (&manager);
        reader.detached.store (true);
        reader.table.assign ((size_t) (1 + round % 50), round); // reallocates
        reader.detached.store (false);
    }

    // Waits for at least 100 callbacks so that delivery really ran before the thread is stopped.
    while (reader.received.load() < 100)
        std::this_thread::yield();

    stop.store (true);
    midiThread.join();

    EXPECT_EQ (reader.receivedWhileDetached.load(), 0);
    EXPECT_GT (reader.received.load(), 0);
}
} // namespace
