/*
 * Tests the colour scheme and GUI singletons, the path shapes in DrawShape and parts of
 * CustomLookAndFeel. The singleton tests install a counting or failing global allocator, so every
 * creation must be matched by a destruction that frees all blocks. The shape tests either render
 * into cleared images and sample single pixels, or build juce::Path objects and test containment,
 * bounds and path elements against hand-derived geometry. The look-and-feel tests draw menu bar
 * items into small images and check their grey levels and brightness, then compare the base colour
 * variants with the juce colour operations they should equal.
 */
#include "ui/GuiTestSupport.h"

#include "midi/MidiKey.h"
#include "support/TestAllocators.h"
#include "ui/look/ColourScheme.h"
#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/DrawShape.h"
#include "ui/widgets/VumeterRenderer.h"

#include <cmath>
#include <set>
#include <vector>

namespace Work::Testing
{
namespace
{
TEST (ColourSchemeTest, EntriesHoldTheSchemeColours)
{
    // The counting allocator is installed globally for the test, so the final check can show that
    // Destroy freed every block Create took.
    CountingAllocator allocator;
    ScopedGlobalAllocator scoped (allocator);
    ColourScheme::Create();
    const auto* scheme = ColourScheme::GetInstance();
    ASSERT_NE (scheme, nullptr);

    EXPECT_EQ (scheme->GetColour (ColourScheme::background).getARGB(), 0xFF1A0001u);
    EXPECT_EQ (scheme->GetColour (ColourScheme::raisedBackground).getARGB(), 0xFF5B4849u);
    EXPECT_EQ (scheme->GetColour (ColourScheme::highlight).getARGB(), 0xFFFFFF00u);
    EXPECT_EQ (scheme->GetColour (ColourScheme::normal).getARGB(), 0xFF543536u);

    const uint32_t channels[] = { 0xFFFF6600, 0xFF66CBFF, 0xFFFFCC00, 0xFFA351CD,
                                  0xFFCBFF66, 0xFF6600FF, 0xFFFF071E, 0xFF65CC33 };
    ASSERT_EQ (scheme->channelColours.size(), 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (scheme->channelColours[i].getARGB(), channels[i]) << "channel " << i;

    ColourScheme::Destroy();
    EXPECT_EQ (ColourScheme::GetInstance(), nullptr);
    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
}

TEST (ColourSchemeTest, FailedAllocationLeavesNoInstance)
{
    // With this allocator refusing to allocate, Create must leave no instance behind.
    FailingAllocator allocator (0);
    ScopedGlobalAllocator scoped (allocator);
    ColourScheme::Create();
    EXPECT_EQ (ColourScheme::GetInstance(), nullptr);
    // With no instance, SchemeColour falls back to black instead of dereferencing a null scheme.
    EXPECT_EQ (SchemeColour (ColourScheme::normal), juce::Colours::black);
    // Destroy must also be callable when Create failed.
    ColourScheme::Destroy();
    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
}

TEST (ColourSchemeTest, GuiSingletonsComeAndGoTogether)
{
    CountingAllocator allocator;
    ScopedGlobalAllocator scoped (allocator);
    // All three singletons are created and destroyed together, and no block may survive the pair
    // of calls.
    CreateGuiSingletons();
    EXPECT_NE (ColourScheme::GetInstance(), nullptr);
    EXPECT_NE (VumeterRenderer::GetInstance(), nullptr);
    EXPECT_NE (MidiCommands::MidiChannelFilter::GetInstance(), nullptr);

    DestroyGuiSingletons();
    EXPECT_EQ (ColourScheme::GetInstance(), nullptr);
    EXPECT_EQ (VumeterRenderer::GetInstance(), nullptr);
    EXPECT_EQ (MidiCommands::MidiChannelFilter::GetInstance(), nullptr);
    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
}

//==============================================================================
class ShapeTest : public GuiTest
{
};

TEST_F (ShapeTest, RoundedBoxThicknessFollowsTheHeight)
{
    // Height 30: thickness 2; height 90: thickness 3 (height / 30, at least 2).
    for (auto [height, inside, outside] : { std::tuple { 30, 1, 3 }, std::tuple { 90, 2, 4 } })
    {
        // The image starts cleared, so every pixel the box does not paint reads as 0.
        juce::Image image (juce::Image::ARGB, 200, height, true);
        {
            juce::Graphics g (image);
            DrawRoundedBox (nullptr, g, 200, height, juce::Colours::white);
        }
        // On the middle row, column inside lies within the outline and column outside lies just
        // past it. Height 30 gives thickness 2, so column 1 is white and column 3 empty; height 90
        // gives thickness 3, so column 2 is white and column 4 empty.
        const int middle = height / 2;
        EXPECT_EQ (Argb (image, inside, middle), 0xFFFFFFFFu) << "height " << height;
        EXPECT_EQ (Argb (image, outside, middle), 0u) << "height " << height;
        // The centre column stays empty because only the outline is drawn.
        EXPECT_EQ (Argb (image, 100, middle), 0u) << "height " << height;
        // The corner (height / 4) leaves the very corner pixel empty.
        EXPECT_EQ (Argb (image, 0, 0), 0u) << "height " << height;
    }
}

TEST_F (ShapeTest, RingSectorSnapsToQuartersAndSkipsTinyAngles)
{
    const float pi = juce::MathConstants<float>::pi;
    // Builds a sector in a 100-pixel box at the origin, so the outer radius is 50 and the centre
    // is (50, 50); the result is the path's bounding box.
    auto bounds = [] (float angle)
    {
        juce::Path path;
        DrawShape::RingSector (path, 0.0f, 0.0f, 100.0f, 0.5f, angle);
        return path.getBounds();
    };

    // Very small and negative angles produce no path at all.
    EXPECT_TRUE (bounds (0.01f).isEmpty());
    EXPECT_TRUE (bounds (-1.0f).isEmpty());

    // One quarter: from twelve to three o'clock, the top right square.
    for (float angle : { pi / 2.0f, pi / 2.0f + 0.01f, pi / 2.0f - 0.01f })
    {
        // Angles within 0.01 of a quarter snap to it exactly, so all three give the square from
        // (50, 0) to (100, 50).
        const auto quarter = bounds (angle);
        EXPECT_NEAR (quarter.getX(), 50.0f, 0.01f) << angle;
        EXPECT_NEAR (quarter.getRight(), 100.0f, 0.01f) << angle;
        EXPECT_NEAR (quarter.getY(), 0.0f, 0.01f) << angle;
        EXPECT_NEAR (quarter.getBottom(), 50.0f, 0.01f) << angle;
    }

    // Both a full turn and a larger angle (7 radians) give the whole ring, filling the box.
    for (float angle : { 2.0f * pi, 7.0f })
    {
        const auto whole = bounds (angle);
        EXPECT_NEAR (whole.getX(), 0.0f, 0.01f);
        EXPECT_NEAR (whole.getRight(), 100.0f, 0.01f);
        EXPECT_NEAR (whole.getBottom(), 100.0f, 0.01f);
    }

    // A partial piece stays on the circle: the point at 45 degrees is inside the
    // sector, the point at 60 degrees is not.
    juce::Path eighth;
    DrawShape::RingSector (eighth, 0.0f, 0.0f, 100.0f, 0.5f, pi / 4.0f + 0.05f);
    // With an inner ratio of 0.5 the hole radius is 25, so 37.5 lies midway between the hole and
    // the outer radius of 50.
    const float r = 37.5f;
    // Angles run clockwise from twelve o'clock: x = 50 + r sin a, y = 50 - r cos a. The sector
    // ends at 45 degrees plus 0.05 rad, so 45 degrees lies inside it and 60 degrees lies outside.
    EXPECT_TRUE (eighth.contains (50.0f + r * std::sin (pi / 4.0f), 50.0f - r * std::cos (pi / 4.0f)));
    EXPECT_FALSE (eighth.contains (50.0f + r * std::sin (pi / 3.0f), 50.0f - r * std::cos (pi / 3.0f)));
    // The hole of the ring stays empty.
    EXPECT_FALSE (eighth.contains (52.0f, 45.0f));
}

TEST_F (ShapeTest, MirroredShapesAreExactMirrors)
{
    juce::Path right, left, pointerRight, pointerLeft;
    // Only the last argument differs: 1 gives the right-pointing arrow and 0 the left-pointing
    // one.
    DrawShape::Arrow (right, 10.0f, 20.0f, 60.0f, 30.0f, 0.5f, 0.4f, 1);
    DrawShape::Arrow (left, 10.0f, 20.0f, 60.0f, 30.0f, 0.5f, 0.4f, 0);
    DrawShape::PointerRight (pointerRight, 10.0f, 20.0f, 60.0f, 30.0f, 4.0f);
    DrawShape::PointerLeft (pointerLeft, 10.0f, 20.0f, 60.0f, 30.0f, 4.0f);

    EXPECT_TRUE (right.contains (69.0f, 35.0f));  // near the tip
    EXPECT_FALSE (right.contains (12.0f, 22.0f)); // beside the shaft

    // Samples pixel centres over the box from x 10 to 70 and y 20 to 50. ASSERT stops at the first
    // mismatch rather than flooding the output.
    for (float y = 20.5f; y < 50.0f; y += 1.0f)
        for (float x = 10.5f; x < 70.0f; x += 1.0f)
        {
            // The box spans x 10 to 70, centred on 40, so the mirror of x is 80 - x.
            const float mirrored = 80.0f - x;
            ASSERT_EQ (right.contains (x, y), left.contains (mirrored, y)) << x << ", " << y;
            ASSERT_EQ (pointerRight.contains (x, y), pointerLeft.contains (mirrored, y)) << x << ", " << y;
        }
}

TEST_F (ShapeTest, ThePointersTipCurveIsLongerThanItsBaseCurvesByWidthOverHeight)
{
    // The start/stop button's triangle at a width of 100: box (10, 10, 90, 80), corner 20.
    const float x = 10.0f, y = 10.0f, w = 90.0f, h = 80.0f, r = 20.0f, k = w / h;
    juce::Path path;
    DrawShape::PointerRight (path, x, y, w, h, 20.0f);

    // Unit vector along the upper slanted edge, from the top-left corner to the tip.
    const float length = std::hypot (w, h * 0.5f);
    // length = hypot(90, 40), about 98.49, so the unit vector is about (0.914, 0.406), and r = 20
    // along it is a step of about (18.28, 8.12).
    const float ux = w / length, uy = h * 0.5f / length;
    const juce::Point<float> tip (x + w, y + h * 0.5f);

    std::vector<juce::Point<float>> points;
    std::vector<int> kinds;

    // A quadraticTo element carries its control point in x1/y1 and its end point in x2/y2, so both
    // are kept. The closePath element adds a tenth point that the comparison never reaches.
    for (juce::Path::Iterator it (path); it.next();)
    {
        kinds.push_back ((int) it.elementType);
        points.push_back ({ it.x1, it.y1 });

        if (it.elementType == juce::Path::Iterator::quadraticTo)
            points.push_back ({ it.x2, it.y2 });
    }

    using I = juce::Path::Iterator;
    // The path must be exactly: start, corner curve, slant, tip curve, slant, corner curve, close.
    ASSERT_EQ (kinds, (std::vector<int> { I::startNewSubPath, I::quadraticTo, I::lineTo, I::quadraticTo, I::lineTo,
                                          I::quadraticTo, I::closePath }));

    // Start r below the top-left corner; that corner's curve ends r along the slant.
    // The tip's curve starts k x r before the tip and ends k x r after it; then the
    // bottom-left corner's curve, from r before it along the slant to r above it.
    const juce::Point<float> slantStep (r * ux, r * uy);
    // The tip curve starts at the tip minus 1.125 times the step, about (79.44, 40.86), and ends
    // at the mirrored point, about (79.44, 59.14).
    const std::vector<juce::Point<float>> expected { { x, y + r },
                                                     { x, y },
                                                     juce::Point<float> (x, y) + slantStep,
                                                     tip - slantStep * k,
                                                     tip,
                                                     tip + juce::Point<float> (-slantStep.x, slantStep.y) * k,
                                                     { x + slantStep.x, y + h - slantStep.y },
                                                     { x, y + h },
                                                     { x, y + h - r } };

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (points[i].x, expected[i].x, 1.0e-3f) << "point " << i;
        EXPECT_NEAR (points[i].y, expected[i].y, 1.0e-3f) << "point " << i;
    }

    // k = 90 / 80 = 1.125, the factor that lengthens the tip's curve.
    EXPECT_NEAR (k, 1.125f, 1.0e-6f);
}

TEST_F (ShapeTest, FramesAndHolesLeaveTheirInsideEmpty)
{
    juce::Path frame, withHole;
    DrawShape::OutlineFrame (frame, 0.0f, 0.0f, 100.0f, 40.0f, 100.0f, 100.0f); // both limited
    DrawShape::RoundedRectangleWithHole (withHole, 0.0f, 0.0f, 100.0f, 40.0f, 5.0f, 5.0f, 20.0f, 10.0f);

    EXPECT_TRUE (frame.contains (50.0f, 5.0f));    // inside the 12-pixel ring
    EXPECT_FALSE (frame.contains (50.0f, 20.0f));  // the middle stays open
    EXPECT_TRUE (withHole.contains (5.0f, 20.0f)); // body
    EXPECT_FALSE (withHole.contains (50.0f, 20.0f));
    EXPECT_TRUE (withHole.contains (50.0f, 12.0f)); // just above the hole
}

//==============================================================================
class LookAndFeelTest : public GuiTest
{
};

TEST_F (LookAndFeelTest, IdleMenuBarItemsAreGrey)
{
    CustomLookAndFeel lookAndFeel;
    juce::MenuBarComponent bar;
    bar.setSize (200, 20);
    bar.setLookAndFeel (&lookAndFeel);

    // Drawn over opaque black, grey text leaves only grey pixels.
    auto render = [&] (bool over, bool open)
    {
        // An RGB image cleared to opaque black, so any drawn grey shows directly as a grey pixel.
        juce::Image image (juce::Image::RGB, 80, 20, true);
        juce::Graphics g (image);
        // over is passed both as the mouse-over-item flag and as the mouse-over-bar flag.
        lookAndFeel.drawMenuBarItem (g, 80, 20, 0, "WWWW", over, open, over, bar);
        return image;
    };

    const auto idle = render (false, false);
    int textPixels = 0;

    for (int y = 0; y < idle.getHeight(); ++y)
        for (int x = 0; x < idle.getWidth(); ++x)
        {
            const auto c = idle.getPixelAt (x, y);
            // Every pixel must be grey and no brighter than 0x80. Pixels with any red count as
            // text, and more than 20 of them prove the text was drawn at all.
            ASSERT_TRUE (c.getRed() == c.getGreen() && c.getGreen() == c.getBlue()) << x << ", " << y;
            ASSERT_LE (c.getRed(), 0x80);
            textPixels += c.getRed() > 0 ? 1 : 0;
        }

    EXPECT_GT (textPixels, 20);
    // Hovering over the item or opening its menu paints a highlight, so even the corner pixel is
    // no longer black.
    EXPECT_NE (render (true, false).getPixelAt (0, 0), juce::Colours::black);
    EXPECT_NE (render (false, true).getPixelAt (0, 0), juce::Colours::black);
    // Detaches the look-and-feel from the bar before either object is destroyed.
    bar.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ADisabledMenuBarStaysReadableOnItsBackground)
{
    CustomLookAndFeel lookAndFeel;
    juce::MenuBarComponent bar;
    bar.setSize (200, 20);
    bar.setLookAndFeel (&lookAndFeel);
    bar.setEnabled (false); // as while another window is active

    // The same value the scheme test expects for its background colour.
    const juce::Colour background (0xFF1A0001);
    juce::Image image (juce::Image::RGB, 80, 20, true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        lookAndFeel.drawMenuBarItem (g, 80, 20, 0, "WWWW", false, false, false, bar);
    }

    // Dimmer than an idle item, but the text stands out from the bar.
    int textPixels = 0;
    float brightest = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            brightest = juce::jmax (brightest, c.getPerceivedBrightness());
            // A pixel counts as text only when its perceived brightness beats the background's by
            // more than 0.15.
            textPixels += c.getPerceivedBrightness() > background.getPerceivedBrightness() + 0.15f ? 1 : 0;
        }

    EXPECT_GT (textPixels, 20);
    // The whole item stays below mid-grey, dimmer than the 0x80 limit of an idle item.
    EXPECT_LT (brightest, juce::Colour (0xFF808080).getPerceivedBrightness());
    bar.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, BaseColourContrastsOnlyWhenTouched)
{
    const juce::Colour base (0xFF3070C0);
    // In the idle state the saturation is scaled by 0.9. The first flag alone raises it by 1.3
    // instead. The second flag gives the idle colour contrasted by 0.1, and the second and third
    // flags together contrast it by 0.2.
    const auto idle = CustomLookAndFeel::CreateBaseColour (base, false, false, false);
    EXPECT_EQ (idle, base.withMultipliedSaturation (0.9f));
    EXPECT_EQ (CustomLookAndFeel::CreateBaseColour (base, true, false, false), base.withMultipliedSaturation (1.3f));
    EXPECT_EQ (CustomLookAndFeel::CreateBaseColour (base, false, true, false), idle.contrasting (0.1f));
    EXPECT_EQ (CustomLookAndFeel::CreateBaseColour (base, false, true, true), idle.contrasting (0.2f));
}
} // namespace
} // namespace Work::Testing
