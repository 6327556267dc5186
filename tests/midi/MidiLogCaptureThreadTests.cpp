#include "midi/MidiTestListeners.h"
#include "midi/gui/MidiLogCapture.h"

#include <atomic>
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

    int taken = 0;

    for (int round = 0; round < 200; ++round)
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
