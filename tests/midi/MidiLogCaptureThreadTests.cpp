#include "midi/MidiTestListeners.h"
#include "midi/gui/MidiLogCapture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace Work::Testing
{
namespace
{
using MidiLogCaptureThreadTest = MidiCommands::Testing::WithAllocator;

// The MIDI thread captures notes 60 and 61 without pause while the message thread
// keeps replacing the filter list, pausing and draining: once SetFilterList has
// returned, a filtered note never reaches the ring.
TEST_F (MidiLogCaptureThreadTest, ReplacingTheFilterListHoldsTheCaptureOut)
{
    MidiLogCapture capture;
    capture.Enable();

    std::atomic<bool> stop { false };
    std::thread midiThread (
        [&]
        {
            const uint8_t notes[2][3] = { { 0x90, 60, 100 }, { 0x91, 61, 100 } };

            for (int i = 0; !stop.load(); ++i)
                capture.Capture (notes[i % 2], 3, (double) i);
        });

    // At least 200 rounds, and on until something was taken: on a loaded machine the
    // MIDI thread may not have run at all during the first rounds. The generous
    // bound only ends a run whose capture never delivers anything.
    int taken = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    for (int round = 0; round < 200 || (taken == 0 && std::chrono::steady_clock::now() < giveUp); ++round)
    {
        const int filtered = 60 + round % 2;
        capture.SetFilterList ({ 0x900000 | (filtered << 8) });
        capture.DiscardAll();

        if (round % 10 == 0)
        {
            capture.Disable();
            capture.DiscardAll();
            capture.Enable();
        }

        for (int i = 0; i < 50; ++i)
        {
            if (auto* record = capture.TakeOldest())
            {
                ++taken;
                ASSERT_NE ((int) record->data[1], filtered);
            }
            std::this_thread::yield();
        }
    }

    stop = true;
    midiThread.join();
    EXPECT_GT (taken, 0);
}
} // namespace
} // namespace Work::Testing
