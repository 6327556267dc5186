/*
 * Tests the capture that feeds the MIDI log. It refuses everything until enabled, and keeps only
 * note-on, control-change and program-change messages together with their time. It drops messages
 * that match the filter list and stores records in a bounded ring that TakeOldest empties oldest
 * first. The fixture's Send copies its bytes into a buffer and returns whether Capture stored the
 * message.
 */
#include "midi/MidiTestListeners.h"
#include "midi/gui/MidiLogCapture.h"

#include <initializer_list>

namespace Work::Testing
{
namespace
{
class MidiLogCaptureTest : public MidiCommands::Testing::WithAllocator
{
protected:
    bool Send (std::initializer_list<uint8_t> bytes, double time = 1.5)
    {
        const std::vector<uint8_t> data (bytes);
        return capture.Capture (data.data(), (int) data.size(), time);
    }

    // Takes records until TakeOldest returns null and copies each one into the vector, so the
    // results stay readable after the ring is drained.
    std::vector<MidiCommand> Drain()
    {
        std::vector<MidiCommand> taken;

        while (auto* record = capture.TakeOldest())
            taken.push_back (*record);

        return taken;
    }

    MidiLogCapture capture;
};

TEST_F (MidiLogCaptureTest, StartsHeldOutAndKeepsBytesAndTimeOnceReleased)
{
    EXPECT_FALSE (Send ({ 0x90, 60, 100 }));
    EXPECT_TRUE (Drain().empty());

    capture.Enable();
    EXPECT_TRUE (Send ({ 0x93, 60, 100 }, 12.25));
    EXPECT_TRUE (Send ({ 0xC5, 7 }, 12.5));

    const auto taken = Drain();
    ASSERT_EQ (taken.size(), 2u);
    EXPECT_EQ (taken[0].timeStamp, 12.25);
    // Each record holds four data bytes; the unused ones are zero, as the two-byte program change
    // shows.
    EXPECT_EQ (std::vector<uint8_t> (taken[0].data, taken[0].data + 4), (std::vector<uint8_t> { 0x93, 60, 100, 0 }));
    EXPECT_EQ (std::vector<uint8_t> (taken[1].data, taken[1].data + 4), (std::vector<uint8_t> { 0xC5, 7, 0, 0 }));

    capture.Disable();
    EXPECT_FALSE (Send ({ 0x90, 60, 100 }));
}

TEST_F (MidiLogCaptureTest, KeepsOnlyBindableMessages)
{
    capture.Enable();

    const struct
    {
        std::vector<uint8_t> bytes;
        bool kept;
    } cases[] = {
        { { 0x90, 60, 100 }, true },           // note-on
        { { 0xBF, 7, 0 }, true },              // control change on channel 16, value 0
        { { 0xC0, 5 }, true },                 // program change
        { { 0x90, 60, 0 }, false },            // note-on with velocity 0
        { { 0x80, 60, 64 }, false },           // note-off
        { { 0xA0, 60, 10 }, false },           // poly aftertouch
        { { 0xE0, 0, 64 }, false },            // pitch bend
        { { 0xF8 }, false },                   // clock
        { { 0xF0, 0x7E, 0x7F, 0xF7 }, false }, // system exclusive
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (capture.Capture (c.bytes.data(), (int) c.bytes.size(), 0.0), c.kept) << (int) c.bytes[0];
        EXPECT_EQ (Drain().size(), c.kept ? 1u : 0u);
    }
}

TEST_F (MidiLogCaptureTest, FilterEntriesMatchTypeAndNumberOnAnyChannelAndValue)
{
    capture.Enable();
    // Entries ignore channel and value: the first two sends differ from an entry only in those and
    // are dropped, as is the exact match. Another note number, a program change and another
    // controller pass.
    capture.SetFilterList ({ 0x903C00, 0xB00700 });

    EXPECT_FALSE (Send ({ 0x93, 60, 1 }));
    EXPECT_FALSE (Send ({ 0xB9, 7, 99 }));
    EXPECT_FALSE (Send ({ 0xB0, 7, 0 }));
    EXPECT_TRUE (Send ({ 0x90, 61, 100 }));
    EXPECT_TRUE (Send ({ 0xC0, 7 }));
    EXPECT_TRUE (Send ({ 0xB0, 8, 0 }));
}

TEST_F (MidiLogCaptureTest, AFullRingLosesTheNewestMessages)
{
    capture.Enable();

    int kept = 0;

    // Nothing is taken during the loop, so the ring fills after 255 messages with times 0 to 254,
    // and every later message is refused instead of replacing older ones.
    for (int i = 0; i < 300; ++i)
        kept += Send ({ 0xB0, 1, (uint8_t) (i % 128) }, (double) i) ? 1 : 0;

    EXPECT_EQ (kept, 255);

    const auto taken = Drain();
    ASSERT_EQ (taken.size(), 255u);
    EXPECT_EQ (taken.front().timeStamp, 0.0);
    EXPECT_EQ (taken.back().timeStamp, 254.0);
}
} // namespace
} // namespace Work::Testing
