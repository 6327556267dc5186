/*
 * Tests the loop cursor's repaint area and state texts through its static functions. It then
 * paints a cursor and a loop info panel to check the ring thickness, the brightened lit sector,
 * the angle taken over at paint time, and the panel's layout at button size 90.
 */
#include "ui/strips/StripsGuiFixture.h"

#include "ui/look/ColourScheme.h"
#include "ui/strips/LoopInfoComponent.h"

namespace Work
{
namespace
{
using R = juce::Rectangle<int>;
// One quarter turn, pi / 2. The cases below add multiples of it to land in each quadrant.
constexpr float quarter = juce::MathConstants<float>::halfPi;

TEST (LoopCursorRepaint, RepaintsOnlyWhatTheMoveTouched)
{
    struct Case
    {
        float drawn, now;
        R expected;
    };

    const R whole (0, 0, 100, 100);
    // Angles run clockwise from twelve o'clock. A move within one quadrant repaints that quadrant
    // plus one pixel (51 x 51, starting at 0 or 50). A move into the next quadrant repaints the
    // half holding both. A wrap past twelve o'clock, or a move across two boundaries, repaints the
    // whole area.
    const Case cases[] = {
        { 0.1f, 0.5f, R (50, 0, 51, 51) },                      // within the top-right quarter
        { quarter + 0.1f, quarter + 0.5f, R (50, 50, 51, 51) }, // bottom right
        { 2 * quarter + 0.1f, 2 * quarter + 0.2f, R (0, 50, 51, 51) },
        { 3 * quarter + 0.1f, 3 * quarter + 0.2f, R (0, 0, 51, 51) },
        { 0.5f, quarter + 0.1f, R (50, 0, 51, 100) }, // right half
        { quarter + 0.1f, 2 * quarter + 0.1f, R (0, 50, 100, 51) },
        { 2 * quarter + 0.1f, 3 * quarter + 0.1f, R (0, 0, 51, 100) },
        { 3 * quarter + 0.5f, 0.1f, whole }, // passing twelve o'clock
        { 0.1f, 2 * quarter + 0.1f, whole }, // a jump over a quarter
        { 6.0f, 6.2831855f, whole },         // a full turn counts as a fifth quarter
    };

    for (const auto& c : cases)
        EXPECT_EQ (LoopCursorComponent::GetRepaintArea (c.drawn, c.now, 100, 100), c.expected)
            << c.drawn << " -> " << c.now;

    // Equal angles give an empty area, so nothing is repainted.
    EXPECT_TRUE (LoopCursorComponent::GetRepaintArea (1.0f, 1.0f, 100, 100).isEmpty());
}

TEST (LoopCursorRepaint, StateTexts)
{
    EXPECT_TRUE (LoopCursorComponent::GetStateText (0, 1).isEmpty());

    // State 0 has no text, and each of states 1 to 5 has one.
    for (int state = 1; state <= 5; ++state)
        EXPECT_FALSE (LoopCursorComponent::GetStateText (state, 1).isEmpty());

    // State 7's text ends with the number passed in.
    EXPECT_TRUE (LoopCursorComponent::GetStateText (7, 16).endsWith ("16"));
    EXPECT_LE (LoopCursorComponent::GetStateText (3, 1).length(), 3);
}

using LoopInfoTests = Testing::StripsGuiTest;

TEST_F (LoopInfoTests, IdleCursorDrawsAThickRingAndABusyOneAThinRing)
{
    LoopCursorComponent cursor (0.5f);
    cursor.setSize (120, 120);
    const auto normal = SchemeColour (ColourScheme::normal);

    // A point at 0.65 of the radius, left of the centre (the lit sector is empty).
    const int x = 60 - 39, y = 60;
    // The idle ring is thick enough to cover this point, so it shows the normal colour.
    EXPECT_EQ (Testing::PixelOf (cursor, x, y), normal);

    // After state 3 the ring is thin: the 0.65 point changes colour, while the point at 55 of the
    // 60 px radius stays on the ring.
    cursor.SetState (3, 1);
    EXPECT_NE (Testing::PixelOf (cursor, x, y), normal);
    EXPECT_EQ (Testing::PixelOf (cursor, 60 - 55, 60), normal); // 0.92 of the radius: still the ring
}

TEST_F (LoopInfoTests, PaintTakesTheAngleOverAndTheLitSectorIsBrighter)
{
    LoopCursorComponent cursor (0.5f);
    cursor.setSize (120, 120);
    cursor.SetAngle (quarter * 1.5f);
    // SetAngle only stores the angle; the drawn angle stays 0 until a paint.
    EXPECT_EQ (cursor.GetDrawnAngle(), 0.0f);

    // PixelOf paints the cursor, which copies the angle into the drawn angle. At 1.5 quarters the
    // sector covers three o'clock but not nine o'clock.
    const auto lit = Testing::PixelOf (cursor, 60 + 45, 60); // three o'clock, inside the sector
    EXPECT_EQ (cursor.GetDrawnAngle(), quarter * 1.5f);
    EXPECT_EQ (lit, SchemeColour (ColourScheme::normal).brighter (0.3f));
    EXPECT_EQ (Testing::PixelOf (cursor, 60 - 45, 60), SchemeColour (ColourScheme::normal)); // nine o'clock
}

TEST_F (LoopInfoTests, LayoutForSize)
{
    LoopInfoComponent info;
    info.LayoutForSize (90);

    // At size 90: width is 2.5 × 90 = 225 and the cursor 1.5 × 90 = 135. The upper label is 0.8 ×
    // 90 = 72 at x 1.6 × 90 = 144, and the light is 0.1 × 90 = 9 high at y 144.
    EXPECT_EQ (info.getWidth(), 225);  // 2.5 s
    EXPECT_EQ (info.getHeight(), 162); // 1.5 s + 0.3 s
    EXPECT_EQ (info.GetCursor().getBounds(), R (0, 0, 135, 135));
    EXPECT_EQ (info.GetUpperLabel().getBounds(), R (144, 0, 72, 72));
    EXPECT_EQ (info.GetLowerLabel().getBounds(), R (166, 72, 62, 62)); // 0.7 x 90 truncates to 62
    EXPECT_EQ (info.GetLight().getBounds(), R (0, 144, 225, 9));
    EXPECT_EQ (info.GetLightBounds(), juce::Range<int> (144, 153));
}

TEST_F (LoopInfoTests, ForwardsTheLoopersValues)
{
    LoopInfoComponent info;
    // The info panel passes state, number and angle straight to its cursor.
    info.SetCursorState (6, 4);
    info.SetCursorAngle (2.0f);

    EXPECT_EQ (info.GetCursor().GetState(), 6);
    EXPECT_EQ (info.GetCursor().GetNumber(), 4);
    EXPECT_EQ (info.GetCursor().GetAngle(), 2.0f);
}
} // namespace
} // namespace Work
