/*
 * Builds vector outlines into a caller's path: ring sectors made of cubic Bézier arcs, arrows,
 * rounded pointers, a rounded frame and a rectangle with a centred hole. RingSector splits its
 * angle into whole quarters and one shorter piece with PiecesFor, then traces the outer arc
 * clockwise and the inner arc back with Circle. DrawRoundedBox fills an OutlineFrame sized from
 * the box's height.
 */
#include "ui/look/DrawShape.h"

#include <algorithm>
#include <cmath>

namespace Work::DrawShape
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float halfPi = juce::MathConstants<float>::halfPi;
// Angles within pi/200 (0.9 degrees) of a quarter boundary snap to it, so a sector never ends in a
// sliver of a piece.
constexpr float snap = pi / 200.0f;

struct Circle
{
    float cx, cy, radius;

    /** The point at angle a, measured clockwise from twelve o'clock. */
    juce::Point<float> At (float a) const { return { cx + radius * std::sin (a), cy - radius * std::cos (a) }; }

    /** The unit tangent at angle a in the clockwise direction. */
    static juce::Point<float> Tangent (float a) { return { std::cos (a), std::sin (a) }; }

    /** Distance of the control points from the ends of a piece of p radians: the
        usual 0.55 for a whole quarter, closer to the tangents' meeting point for
        shorter pieces. */
    float ControlDistance (float p) const
    {
        // For a whole quarter, q is 1, k is 0.55 and tan(pi/4) is 1, so d is 0.55 radius. As p
        // shrinks, k nears 1 and d nears radius * tan(p/2), where the end tangents meet. For p =
        // pi/8: q = 0.5, k = 0.775 and d ≈ 0.154 radius.
        const float q = std::sqrt (p / halfPi);
        const float k = (1.0f - q) + 0.55f * q;
        return k * radius * std::tan (p * 0.5f);
    }

    void Forward (juce::Path& path, float from, float p) const
    {
        const float d = ControlDistance (p);
        const auto end = At (from + p);
        // Runs clockwise from the path's current point, which must already be At(from).
        path.cubicTo (At (from) + Tangent (from) * d, end - Tangent (from + p) * d, end);
    }

    void Backward (juce::Path& path, float from, float p) const
    {
        const float d = ControlDistance (p);
        const auto end = At (from);
        // Runs counter-clockwise from At(from + p), where the path must already be, back to
        // At(from).
        path.cubicTo (At (from + p) - Tangent (from + p) * d, end + Tangent (from) * d, end);
    }
};

/** The whole quarters and the partial remainder that draw an angle. */
struct Pieces
{
    int quarters = 0;
    float partial = 0.0f;
};

Pieces PiecesFor (float angle)
{
    // The test is negated so that a NaN angle, like one below snap, gives no pieces.
    if (!(angle >= snap))
        return {};

    for (int quarter = 0; quarter < 4; ++quarter)
    {
        const float start = (float) quarter * halfPi;
        const float end = start + halfPi;

        // For example, angle 1.0 lies below halfPi - snap in the first quarter, so it gives no
        // whole quarters and a 1.0 piece. Angle halfPi - 0.01 lies within snap of the boundary and
        // becomes one whole quarter.
        if (angle < end - snap)
            return { quarter, angle - start };

        if (angle < end + snap)
            return { quarter + 1, 0.0f };
    }

    // Any angle from a full turn less snap upward draws the whole circle.
    return { 4, 0.0f };
}
} // namespace

void RingSector (juce::Path& path, float x, float y, float size, float innerFraction, float angle)
{
    const auto pieces = PiecesFor (angle);

    if (pieces.quarters == 0 && pieces.partial <= 0.0f)
        return;

    const float radius = size * 0.5f;
    const Circle outer { x + radius, y + radius, radius };
    // An innerFraction of 0 shrinks the inner circle to the centre and gives a pie slice.
    const Circle inner { x + radius, y + radius, radius * innerFraction };
    const float total = (float) pieces.quarters * halfPi + pieces.partial;

    path.startNewSubPath (outer.At (0.0f));

    for (int i = 0; i < pieces.quarters; ++i)
        outer.Forward (path, (float) i * halfPi, halfPi);

    if (pieces.partial > 0.0f)
        outer.Forward (path, (float) pieces.quarters * halfPi, pieces.partial);

    // The partial piece is drawn last going outward and first coming back, so the inner arc
    // retraces the same pieces in reverse and ends at the start angle.
    path.lineTo (inner.At (total));

    if (pieces.partial > 0.0f)
        inner.Backward (path, (float) pieces.quarters * halfPi, pieces.partial);

    for (int i = pieces.quarters; --i >= 0;)
        inner.Backward (path, (float) i * halfPi, halfPi);

    // Closing draws the radial edge at twelve o'clock; for a whole turn, the two radial edges
    // coincide.
    path.closeSubPath();
}

void Arrow (juce::Path& path, float x, float y, float w, float h, float headFraction, float shaftFraction,
            int direction)
{
    // The shaft is shaftFraction of h tall and centred: h 20 with 0.4 gives a shaft from y + 6 to
    // y + 14.
    const float shaftTop = y + (1.0f - shaftFraction) * h * 0.5f;
    const float shaftBottom = y + h - (1.0f - shaftFraction) * h * 0.5f;
    // Direction 1 points right; any other value points left.
    const bool right = direction == 1;
    const float tail = right ? x : x + w;
    const float tip = right ? x + w : x;
    const float head = right ? x + (1.0f - headFraction) * w : x + headFraction * w;

    path.startNewSubPath (tail, shaftTop);
    path.lineTo (head, shaftTop);
    path.lineTo (head, y);
    path.lineTo (tip, y + h * 0.5f);
    path.lineTo (head, y + h);
    path.lineTo (head, shaftBottom);
    path.lineTo (tail, shaftBottom);
    path.closeSubPath();
}

namespace
{
/** The rounded pointer with its base on the left edge; mirror flips it about the
    rectangle's vertical centre line. The tip is sharper than the base corners, so
    its curve starts w / h times further from it along the slanted edges. */
void Pointer (juce::Path& path, float x, float y, float w, float h, float corner, bool mirror)
{
    // The corner radius is kept to half the height and half the width.
    const float r = std::min ({ h * 0.5f, w * 0.5f, corner });
    // slope is the angle of the slanted edges running from the base corners to the tip; dx and dy
    // step r along them.
    const float slope = std::atan ((h * 0.5f) / w);
    const float dx = r * std::cos (slope);
    const float dy = r * std::sin (slope);
    // A zero height gives k 0 instead of dividing by zero.
    const float k = h > 0.0f ? w / h : 0.0f;
    // Mirroring reflects x about x + w / 2 and keeps y.
    auto p = [=] (float px, float py) { return juce::Point<float> (mirror ? 2.0f * x + w - px : px, py); };

    path.startNewSubPath (p (x, y + r));
    path.quadraticTo (p (x, y), p (x + dx, y + dy));
    path.lineTo (p (x + w - k * dx, y + h * 0.5f - k * dy));
    path.quadraticTo (p (x + w, y + h * 0.5f), p (x + w - k * dx, y + h * 0.5f + k * dy));
    path.lineTo (p (x + dx, y + h - dy));
    path.quadraticTo (p (x, y + h), p (x, y + h - r));
    path.closeSubPath();
}
} // namespace

void PointerRight (juce::Path& path, float x, float y, float w, float h, float corner)
{
    Pointer (path, x, y, w, h, corner, false);
}

void PointerLeft (juce::Path& path, float x, float y, float w, float h, float corner)
{
    Pointer (path, x, y, w, h, corner, true);
}

void OutlineFrame (juce::Path& path, float x, float y, float w, float h, float corner, float thickness)
{
    const float c = std::min ({ h * 0.5f, w * 0.5f, corner });
    // The thickness is kept to 30% of the height.
    const float t = std::min (0.3f * h, thickness);

    path.startNewSubPath (x + c, y);
    path.lineTo (x + w - c, y);
    path.quadraticTo (x + w, y, x + w, y + c);
    path.lineTo (x + w, y + h - c);
    path.quadraticTo (x + w, y + h, x + w - c, y + h);
    path.lineTo (x + c, y + h);
    path.quadraticTo (x, y + h, x, y + h - c);
    path.lineTo (x, y + c);
    path.quadraticTo (x, y, x + c, y);
    path.closeSubPath();

    const float ix = x + t, iy = y + t, iw = w - 2.0f * t, ih = h - 2.0f * t;
    // The inner corner shrinks with the width: w 100, h 40, corner 10 and thickness 4 give iw 92
    // and ic 9.2.
    const float ic = w > 0.0f ? c * iw / w : 0.0f;

    // The inner outline runs the opposite way round from the outer one, so under non-zero winding
    // it fills as a hole.
    path.startNewSubPath (ix + ic, iy);
    path.quadraticTo (ix, iy, ix, iy + ic);
    path.lineTo (ix, iy + ih - ic);
    path.quadraticTo (ix, iy + ih, ix + ic, iy + ih);
    path.lineTo (ix + iw - ic, iy + ih);
    path.quadraticTo (ix + iw, iy + ih, ix + iw, iy + ih - ic);
    path.lineTo (ix + iw, iy + ic);
    path.quadraticTo (ix + iw, iy, ix + iw - ic, iy);
    path.closeSubPath();
}

void RoundedRectangleWithHole (juce::Path& path, float x, float y, float w, float h, float cornerX, float cornerY,
                               float holeWidth, float holeHeight)
{
    path.addRoundedRectangle (x, y, w, h, cornerX, cornerY);

    const float hx = x + (w - holeWidth) * 0.5f;
    const float hy = y + (h - holeHeight) * 0.5f;

    // Under even-odd filling this rectangle is a hole whatever its direction; under non-zero
    // filling it is one only when traced opposite to the rounded rectangle.
    path.startNewSubPath (hx, hy);
    path.lineTo (hx, hy + holeHeight);
    path.lineTo (hx + holeWidth, hy + holeHeight);
    path.lineTo (hx + holeWidth, hy);
    path.closeSubPath();
}
} // namespace Work::DrawShape

namespace Work
{
void DrawRoundedBox (const juce::Component*, juce::Graphics& g, int width, int height, juce::Colour colour)
{
    juce::Path frame;
    // The corner is a quarter of the height, and the thickness is height / 30 but at least 2: a
    // 60-high box gets corner 15 and thickness 2, a 120-high one 30 and 4.
    DrawShape::OutlineFrame (frame, 0.0f, 0.0f, (float) width, (float) height, (float) height * 0.25f,
                             std::max (2.0f, (float) height / 30.0f));
    g.setColour (colour);
    g.fillPath (frame);
}
} // namespace Work
