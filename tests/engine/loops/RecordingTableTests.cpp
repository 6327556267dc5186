/*
 * Checks RecordingTable entries of input, channel and channel count, the bit masks derived from
 * them, removal that must match all three, and the 32-entry limit.
 */
#include "engine/loops/RecordingTable.h"

#include <gtest/gtest.h>

using namespace Work;

TEST (RecordingTable, AddRemoveAndMasks)
{
    RecordingTable table;
    EXPECT_FALSE (table.IsRecording());
    EXPECT_EQ (table.GetInputMask(), 0u);
    EXPECT_EQ (table.GetChannelMask(), 0u);

    table.Add (0, 2, 1);
    table.Add (1, 3, 1);
    // Channels 2, 3 and 4 set bits 2, 3 and 4, giving 0b11100.
    table.Add (33, 4, 2);
    EXPECT_TRUE (table.IsRecording());
    EXPECT_EQ (table.GetCount(), 3);
    EXPECT_EQ (table.GetInputMask(), 0b11u) << "input 33 sets bit 1";
    EXPECT_EQ (table.GetChannelMask(), 0b11100u);
    EXPECT_TRUE (table.HasInput (33));
    EXPECT_FALSE (table.HasInput (2));

    table.Remove (33, 4, 1); // channels differ: nothing removed
    EXPECT_EQ (table.GetCount(), 3);

    table.Remove (1, 3, 1); // the middle one: the last moves into its place
    ASSERT_EQ (table.GetCount(), 2);
    EXPECT_EQ (table.GetEntry (0).input, 0u);
    EXPECT_EQ (table.GetEntry (1).input, 33u);
    EXPECT_EQ (table.GetEntry (1).channels, 2u);

    table.Clear();
    EXPECT_EQ (table.GetCount(), 0);
    EXPECT_EQ (table.GetChannelMask(), 0u);
}

TEST (RecordingTable, TheThirtyThirdEntryIsRefused)
{
    RecordingTable table;

    // Thirty-two entries fill the table; the next Add returns false and leaves count and entries
    // as they were.
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_TRUE (table.Add (i, i, 1));

    EXPECT_FALSE (table.Add (99, 99, 1));
    EXPECT_EQ (table.GetCount(), 32);
    EXPECT_FALSE (table.HasInput (99));
    EXPECT_EQ (table.GetEntry (31).input, 31u);
}
