/*
 * Checks how the channel pair mapper turns bit masks between units and channels. With one channel
 * per unit, masks pass through unchanged. With two, unit bit n becomes channel bits 2n and 2n+1,
 * and any other count gives empty masks. The second test applies the same rule to a 32-row
 * activity table.
 */
#include "engine/looper/ChannelPairMapper.h"

#include <gtest/gtest.h>

using namespace Work;

TEST (ChannelPairMapper, MonoIsIdentityStereoPairsBits)
{
    const ChannelPairMapper mono (1), stereo (2), other (3);

    EXPECT_EQ (mono.WidenMask (0x80000005u), 0x80000005u);
    EXPECT_EQ (mono.NarrowMask (0x80000005u), 0x80000005u);

    // 0x5 is units 0 and 2, which widen to channel bits 0 and 1 (0x3) plus 4 and 5 (0x30), giving
    // 0x33.
    EXPECT_EQ (stereo.WidenMask (0x5u), 0x33u);
    EXPECT_EQ (stereo.WidenMask (0x10000u), 0u) << "units above 15 have no channel pair";
    EXPECT_EQ (stereo.NarrowMask (0x33u), 0x5u);
    EXPECT_EQ (stereo.NarrowMask (0x2u), 0u) << "only the first channel of a pair counts";

    EXPECT_EQ (other.WidenMask (1u), 0u);
    EXPECT_EQ (other.NarrowMask (1u), 0u);
}

TEST (ChannelPairMapper, NarrowsTheActivityTable)
{
    uint32_t table[32], result[32];

    // Each row holds two neighbouring bits starting at bit i % 8; for example, row 3 is 0x18.
    for (uint32_t i = 0; i < 32; ++i)
        table[i] = 0x3u << (i % 8);

    ChannelPairMapper (1).NarrowActivityTable (table, result);

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (result[i], table[i]);

    ChannelPairMapper (2).NarrowActivityTable (table, result);

    // With two channels, result row i is the narrowed row 2i. Rows 2i shift by 0, 2, 4 or 6, so
    // each stays pair-aligned and narrows to a single bit.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (result[i], ChannelPairMapper (2).NarrowMask (table[2 * i]));

    for (int i = 16; i < 32; ++i)
        EXPECT_EQ (result[i], 0u);
}
