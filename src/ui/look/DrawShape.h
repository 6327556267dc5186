#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    Path builders for the program's own shapes. Each appends closed sub-paths to
    the path; where a shape has a hole, the inner contour runs the opposite way
    round, so the default non-zero filling leaves it empty.
*/
namespace DrawShape
{
/** A sector of a ring, clockwise from twelve o'clock through angle (radians), in
    the square (x, y, size, size); the inner radius is innerFraction of the outer.
    Angles within pi/200 of a quarter snap to it; below pi/200 (or negative) nothing
    is added, and from 2 pi - pi/200 on the whole ring. */
void RingSector (juce::Path& path, float x, float y, float size, float innerFraction, float angle);

/** An arrow in (x, y, w, h) pointing right (direction 1) or left (direction 0); the
    head takes headFraction of the width, the shaft shaftFraction of the height. */
void Arrow (juce::Path& path, float x, float y, float w, float h, float headFraction, float shaftFraction,
            int direction);

/** A triangle from the left edge to the point (x + w, y + h / 2), its corners
    rounded by quadratic curves with r = min (h / 2, w / 2, corner): the two base
    corners from r before to r after the corner, the tip from (w / h) x r before to
    (w / h) x r after it along the slanted edges. */
void PointerRight (juce::Path& path, float x, float y, float w, float h, float corner);

/** The mirror image of PointerRight, pointing at (x, y + h / 2). */
void PointerLeft (juce::Path& path, float x, float y, float w, float h, float corner);

/** A ring following the rectangle's outline: corner limited to half the shorter
    side and thickness to 0.3 of the height. */
void OutlineFrame (juce::Path& path, float x, float y, float w, float h, float corner, float thickness);

/** A rounded rectangle with a centred rectangular hole. */
void RoundedRectangleWithHole (juce::Path& path, float x, float y, float w, float h, float cornerX, float cornerY,
                               float holeWidth, float holeHeight);
} // namespace DrawShape

/** Fills the outline frame of (0, 0, width, height) that frames every button image:
    corner height / 4, thickness max (2, height / 30). The component is the one being
    drawn; only its graphics context is used. */
void DrawRoundedBox (const juce::Component* component, juce::Graphics& g, int width, int height, juce::Colour colour);
} // namespace Work
