/*
 * Checks the packed 32-bit cursor word through its byte view. Byte 0 holds cursor 0's channel,
 * with 255 meaning no channel, which reads back as -1. Byte 2 starts at the first constructor
 * argument, 8 here. Stepping, placing, setting, the range test and normalizing are each checked
 * against the byte they change, and the word's other bytes must stay as they were.
 */
#include "engine/looper/LoopCursorWord.h"

#include <gtest/gtest.h>

using namespace Work;

namespace
{
// Byte 0 goes in the low 8 bits. Each argument is masked to 8 bits, so -1 becomes 255, the
// no-channel byte.
uint32_t Word (int b0, int b1, int b2, int b3)
{
    return (uint32_t) (b0 & 0xFF) | (uint32_t) (b1 & 0xFF) << 8 | (uint32_t) (b2 & 0xFF) << 16 |
           (uint32_t) (b3 & 0xFF) << 24;
}
} // namespace

TEST (LoopCursorWord, StartsWithCursorZeroOnChannelZeroOverAllStrips)
{
    LoopCursorWord cursors (8, 1);
    // Byte 0 is 0 (channel 0) and byte 2 is 8, which together make 0x00080000.
    EXPECT_EQ (cursors.Get(), 0x00080000u);
    EXPECT_EQ (cursors.GetCursorChannel (0), 0);
    EXPECT_EQ (cursors.GetByte (2), 8);
}

TEST (LoopCursorWord, StepTable)
{
    struct Case
    {
        int from;
        bool forward, wrap;
        int expected;
    };

    // Without wrap, forward from 7 stays at 7, while backward from 0 reaches 7 with or without
    // wrap. From no channel (-1), forward lands on 0 and backward with wrap on 7.
    const Case cases[] = {
        { 7, true, false, 7 }, { 7, true, true, 0 },   { 0, false, false, 7 },
        { 0, false, true, 7 }, { -1, true, false, 0 }, { -1, true, true, 0 },
        { 3, true, false, 4 }, { 3, false, true, 2 },  { -1, false, true, 7 },
    };

    for (const auto& c : cases)
    {
        LoopCursorWord cursors (8, 1);
        // Bytes 1 to 3 carry arbitrary values so the second check below can show that StepCursor
        // writes only byte 0.
        cursors.Set (Word (c.from, 0x21, 8, 0x42));
        cursors.StepCursor (0, c.forward, true, c.wrap);

        SCOPED_TRACE (testing::Message() << "from " << c.from << " forward " << c.forward << " wrap " << c.wrap);
        EXPECT_EQ (cursors.GetCursorChannel (0), c.expected);
        EXPECT_EQ (cursors.Get() & 0xFFFFFF00u, Word (0, 0x21, 8, 0x42)) << "other bytes unchanged";
    }
}

TEST (LoopCursorWord, PlaceTable)
{
    struct Case
    {
        int channel;
        bool step;
        uint32_t byte;
    };

    // Placing -1 without a step writes 255. With a step the channel moves one ahead (3 to 4) but
    // stops at 7, and -1 with a step lands on 0.
    const Case cases[] = { { -1, false, 255 }, { 2, false, 2 }, { 3, true, 4 }, { 7, true, 7 }, { -1, true, 0 } };

    for (const auto& c : cases)
    {
        LoopCursorWord cursors (8, 1);
        cursors.PlaceCursor (0, c.channel, c.step, false);
        EXPECT_EQ (cursors.Get() & 0xFFu, c.byte) << "channel " << c.channel << " step " << c.step;
        EXPECT_EQ (cursors.GetByte (2), 8);
    }
}

TEST (LoopCursorWord, SetAndRangeTest)
{
    LoopCursorWord cursors (8, 1);
    // With the starting word the test fails for 7 and holds from 8, the value in byte 2. After
    // byte 2 is set to 255 below, it holds for every value tried.
    EXPECT_FALSE (cursors.IsCursorChannelAtMost (7));
    EXPECT_TRUE (cursors.IsCursorChannelAtMost (8));

    // Any negative channel is stored as 255 and reads back as -1.
    cursors.SetCursorChannel (0, -3);
    EXPECT_EQ (cursors.Get() & 0xFFu, 255u);
    EXPECT_EQ (cursors.GetCursorChannel (0), -1);

    cursors.SetCursorChannel (0, 5);
    EXPECT_EQ (cursors.GetCursorChannel (0), 5);

    cursors.SetCursorChannel (2, 1);
    cursors.SetCursorChannel (-1, 1);
    EXPECT_EQ (cursors.Get(), 0x00080005u) << "cursor indices outside 0 and 1 change nothing";

    cursors.Set (Word (0, 0, 255, 0));

    for (int c = -1; c < 10; ++c)
        EXPECT_TRUE (cursors.IsCursorChannelAtMost (c));
}

TEST (LoopCursorWord, NormalizeMovesAChannelToZeroAndKeepsNone)
{
    LoopCursorWord cursors (8, 1);
    // Normalizing moves a cursor on channel 5 to channel 0. A 255 byte stays 255, and byte 2 is
    // untouched in both cases.
    cursors.Set (Word (5, 0, 8, 0));
    cursors.NormalizeCursors();
    EXPECT_EQ (cursors.Get(), Word (0, 0, 8, 0));

    cursors.Set (Word (255, 0, 8, 0));
    cursors.NormalizeCursors();
    EXPECT_EQ (cursors.Get(), Word (255, 0, 8, 0));
}
