/*
 * Checks the pure layout functions for loop, input and mix-bus strips at button size 100, with the
 * meter widths passed in, against hand-worked rectangles. The loop strip's height grows with the
 * controls it holds. The mix-bus layout is computed from the first loop strip's layout, so the two
 * line up.
 */
#include "ui/strips/StripLayouts.h"

#include <gtest/gtest.h>

namespace Work
{
namespace
{
using R = juce::Rectangle<int>;

// Button size 100: the meter renderer's widths are 15 (mono style) and 12 (stereo).
constexpr int s = 100, m0 = 15, m1 = 12;

TEST (StripLayouts, LoopStripSizeFollowsItsControls)
{
    struct Case
    {
        bool mono, volume, pan;
        int buses, width, height, holeHeight;
    };

    // Heights grow from the 214 px base: pan adds 60, one row of bus selectors adds 34 and two
    // rows add 68. The window is always 60 px shorter than the strip and 59 px wide, centred at x
    // (76 - 59) / 2 = 8.
    const Case cases[] = {
        { true, false, false, 1, 76, 214, 154 }, // 24 + 100 + 60 + 30
        { true, true, true, 1, 76, 274, 214 },   // pan adds a + s/2
        { true, false, false, 2, 76, 248, 188 }, // one row of bus selectors: b + a
        { true, true, true, 3, 76, 342, 282 },   // two rows
        { false, false, false, 1, 76, 214, 154 },
    };

    for (const auto& c : cases)
    {
        const auto l = LoopChannelLayout::Compute (s, c.mono, c.volume, c.pan, c.buses, m0, m1);
        EXPECT_EQ (l.width, c.width);
        EXPECT_EQ (l.height, c.height);
        EXPECT_EQ (l.hole, R ((76 - 59) / 2, (c.height - c.holeHeight) / 2, 59, c.holeHeight));
        EXPECT_EQ (l.meterCount, c.mono ? 1 : 2);
    }

    // The strip width is 0.75 of the button size, kept even: 104 gives 78 exactly.
    EXPECT_EQ (LoopChannelLayout::StripWidth (101), 76); // 75.75 truncated, rounded up to even
    EXPECT_EQ (LoopChannelLayout::StripWidth (104), 78);
}

TEST (StripLayouts, LoopStripOfTheApplication)
{
    const auto l = LoopChannelLayout::Compute (s, true, true, true, 1, m0, m1);

    EXPECT_EQ (l.panSlider, R (13, 40, 50, 50));     // s/2 square, centred
    // The free width in the window is 59 - 15 - 15 = 29, and a third of it is 9. The meter starts
    // at 8 + 9 = 17 and the slider at 17 + 15 + 9 = 41. Solo is at 0.52 × 76 = 39.52, truncated to
    // 39; mute is at 0.48 × 76 = 36, less 24, giving 12.
    EXPECT_EQ (l.meters[0], R (17, 100, 15, 100));   // a third of the free width from the hole's left
    EXPECT_EQ (l.volumeSlider, R (41, 95, 15, 110)); // s/20 higher, s/10 taller
    EXPECT_EQ (l.mute, R (12, 210, 24, 24));         // 0.48 W - b
    EXPECT_EQ (l.solo, R (39, 210, 24, 24));         // 0.52 W
    EXPECT_TRUE (l.busSelectors.isEmpty());
}

TEST (StripLayouts, LoopStripMetersWithoutVolume)
{
    const auto mono = LoopChannelLayout::Compute (s, true, false, false, 1, m0, m1);
    // Alone, the mono meter is centred in the window: 8 + (59 - 15) / 2 = 30.
    EXPECT_EQ (mono.meters[0], R (30, 40, 15, 100));
    EXPECT_TRUE (mono.volumeSlider.isEmpty());
    EXPECT_TRUE (mono.panSlider.isEmpty());

    const auto stereo = LoopChannelLayout::Compute (s, false, false, false, 1, m0, m1);
    // The two meters and their 13 px gap take 37 px, centred at 8 + (59 - 37) / 2 = 19. The second
    // meter starts at 19 + 12 + 13 = 44.
    EXPECT_EQ (stereo.meters[0], R (19, 40, 12, 100)); // gap 0.18 W = 13
    EXPECT_EQ (stereo.meters[1], R (44, 40, 12, 100));

    const auto stereoVolume = LoopChannelLayout::Compute (s, false, true, false, 1, m0, m1);
    // The 20 px left over is split into quarters of 5: meter at 13, slider at 13 + 12 + 5 = 30,
    // second meter at 30 + 15 + 5 = 50.
    EXPECT_EQ (stereoVolume.meters[0], R (13, 40, 12, 100)); // quarters of 59 - 15 - 24
    EXPECT_EQ (stereoVolume.volumeSlider, R (30, 40, 15, 100));
    EXPECT_EQ (stereoVolume.meters[1], R (50, 40, 12, 100));
}

TEST (StripLayouts, BusSelectorsFillTwoColumnsAboveTheControls)
{
    const auto three = LoopChannelLayout::Compute (s, true, false, false, 3, m0, m1);
    ASSERT_EQ (three.busSelectors.size(), 3);
    // Selectors are 24 px squares in the mute and solo columns at 12 and 39, with the odd one
    // centred at (76 - 24) / 2 = 26. Rows step by 34 from y 40, and the meters start below the
    // last row at 74 + 34 = 108.
    EXPECT_EQ (three.busSelectors[0], R (26, 40, 24, 24)); // odd count: the first one centred
    EXPECT_EQ (three.busSelectors[1], R (12, 74, 24, 24));
    EXPECT_EQ (three.busSelectors[2], R (39, 74, 24, 24));
    EXPECT_EQ (three.meters[0].getY(), 108);

    const auto four = LoopChannelLayout::Compute (s, true, false, false, 4, m0, m1);
    ASSERT_EQ (four.busSelectors.size(), 4);
    EXPECT_EQ (four.busSelectors[0], R (12, 40, 24, 24));
    EXPECT_EQ (four.busSelectors[1], R (39, 40, 24, 24));
    EXPECT_EQ (four.busSelectors[3], R (39, 74, 24, 24));

    // Every control stays inside the panel's window.
    for (const auto& l : { three, four })
    {
        for (auto& r : l.busSelectors)
            EXPECT_TRUE (l.hole.contains (r));

        EXPECT_TRUE (l.hole.contains (l.mute));
        EXPECT_TRUE (l.hole.contains (l.meters[0]));
    }
}

TEST (StripLayouts, InputStrip)
{
    const auto mono = InputChannelLayout::Compute (s, true, m0, m1);
    EXPECT_EQ (mono.width, 76);
    EXPECT_EQ (mono.height, 240);
    EXPECT_EQ (mono.hole, R (8, 30, 59, 180));
    // The button is a 50 px square centred at (76 - 50) / 2 = 13. The 240 px height is the 180 px
    // window plus 60.
    EXPECT_EQ (mono.button, R (13, 150, 50, 50));
    EXPECT_EQ (mono.meters[0], R (30, 40, 15, 100));
    EXPECT_EQ (mono.meterCount, 1);

    const auto stereo = InputChannelLayout::Compute (s, false, m0, m1);
    EXPECT_EQ (stereo.meterCount, 2);
    EXPECT_EQ (stereo.meters[1].getX() - stereo.meters[0].getRight(), 13); // 0.18 W apart
}

TEST (StripLayouts, MixBusStripLinesUpWithTheFirstLoopStrip)
{
    const auto first = LoopChannelLayout::Compute (s, true, true, true, 1, m0, m1);
    const auto l = MixBusLayout::Compute (s, first, m0, m1);

    EXPECT_EQ (l.width, first.width);
    EXPECT_EQ (l.height, first.height);
    EXPECT_EQ (l.hole, first.hole);
    // The volume slider is centred at (76 - 15) / 2, truncated to 30, and each meter sits m1 / 2 =
    // 6 px from it: 30 - 6 - 12 = 12 and 45 + 6 = 51. The to-main button is a 29 px square,
    // centred the same way at 23.
    EXPECT_EQ (l.meterA, R (12, 100, 12, 100));
    EXPECT_EQ (l.volumeSlider, R (30, 95, 15, 110));
    EXPECT_EQ (l.meterB, R (51, 100, 12, 100)); // both gaps m1 / 2
    EXPECT_EQ (l.effectButton, first.panSlider);
    EXPECT_EQ (l.toMainButton, R (23, 207, 29, 29));
    EXPECT_TRUE (l.nameBand.isEmpty());

    const auto withSelectors = LoopChannelLayout::Compute (s, true, true, true, 2, m0, m1);
    // When the loop strip has a bus selector row, the bus strip uses that row's band for its name:
    // y 40, full width, 24 px high.
    EXPECT_EQ (MixBusLayout::Compute (s, withSelectors, m0, m1).nameBand, R (0, 40, 76, 24));
}
} // namespace
} // namespace Work
