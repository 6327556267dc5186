/*
 * Draws the circular loop cursor: a full ring in the scheme colour with a brighter sector up to
 * the current angle and, for a non-zero state, its text in the middle. SetAngle only stores the
 * angle; the GUI tick asks GetRepaintArea which quadrant or half changed since the last paint and
 * repaints just that area. paint records the angle it drew in drawnAngle, so the next tick
 * compares against what is actually on screen.
 */
#include "ui/strips/LoopCursorComponent.h"

#include "core/ScrambledText.h"
#include "ui/look/ColourScheme.h"
#include "ui/look/DrawShape.h"

namespace Work
{
namespace
{
// Pi over two radians, the angle covered by one quadrant.
constexpr float quarterTurn = 1.5707964f;

constexpr auto freeLoopText = ScrambleText<14> ("free");
constexpr auto wholeText = ScrambleText<3> ("1/1");
constexpr auto halfText = ScrambleText<3> ("1/2");
constexpr auto thirdText = ScrambleText<3> ("1/3");
constexpr auto quarterText = ScrambleText<3> ("1/4");
constexpr auto timesText = ScrambleText<2> ("x");
} // namespace

LoopCursorComponent::LoopCursorComponent (float ratio) : ringRatio (ratio) {}

void LoopCursorComponent::SetState (int newState, int newNumber)
{
    state = newState;
    number = newNumber;
    repaint();
}

// States 1 to 5 have fixed texts; 6 to 8 show the multiplier, so state 7 with number 3 gives "x3";
// any other state gives empty text.
juce::String LoopCursorComponent::GetStateText (int state, int number)
{
    switch (state)
    {
        case 1:
            return freeLoopText.ToString();
        case 2:
            return wholeText.ToString();
        case 3:
            return halfText.ToString();
        case 4:
            return thirdText.ToString();
        case 5:
            return quarterText.ToString();
        case 6:
        case 7:
        case 8:
            return timesText.ToString() + juce::String (number);
        default:
            return {};
    }
}

juce::Rectangle<int> LoopCursorComponent::GetRepaintArea (float drawn, float now, int w, int h) noexcept
{
    if (drawn == now)
        return {};

    // Quadrants run clockwise from twelve o'clock: 0 top right, 1 bottom right, 2 bottom left, 3
    // top left; a full turn gives 4.
    const int qo = (int) (drawn / quarterTurn);
    const int qn = (int) (now / quarterTurn);
    const int hw = w / 2, hh = h / 2;
    const juce::Rectangle<int> whole (0, 0, w, h);

    // Within one quadrant only that quarter is repainted, one pixel larger so the centre line is
    // covered: w = h = 100 and 0.5 to 1.0 rad gives (50, 0, 51, 51).
    if (qo == qn)
    {
        switch (qo)
        {
            case 0:
                return { hw, 0, hw + 1, hh + 1 };
            case 1:
                return { hw, hh, hw + 1, hh + 1 };
            case 2:
                return { 0, hh, hw + 1, hh + 1 };
            case 3:
                return { 0, 0, hw + 1, hh + 1 };
            default:
                return whole;
        }
    }

    // Adjacent quadrants give the half containing both; the wrap from 3 to 0, any larger jump or
    // an index of 4 repaints everything.
    const int low = juce::jmin (qo, qn), high = juce::jmax (qo, qn);

    if (low == 0 && high == 1)
        return { hw, 0, hw + 1, h };

    if (low == 1 && high == 2)
        return { 0, hh, w, hh + 1 };

    if (low == 2 && high == 3)
        return { 0, 0, hw + 1, h };

    return whole;
}

void LoopCursorComponent::GuiTimerCallback (const juce::Time&, int)
{
    const auto area = GetRepaintArea (drawnAngle, angle, getWidth(), getHeight());

    // An unchanged angle yields an empty area, so nothing is repainted.
    if (!area.isEmpty())
        repaint (area);
}

void LoopCursorComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    // Reads the angle once, so the sector drawn and the value stored in drawnAngle agree.
    const float drawn = angle;
    // With a state the value moves two thirds of the way toward 1: a ratio of 0.4 becomes 0.8.
    const float inner = state == 0 ? ringRatio : (2.0f + ringRatio) / 3.0f;
    const auto normal = SchemeColour (ColourScheme::normal);

    juce::Path ring;
    DrawShape::RingSector (ring, 0.0f, 0.0f, w, inner, juce::MathConstants<float>::twoPi);
    g.setColour (normal);
    g.fillPath (ring);

    juce::Path sector;
    DrawShape::RingSector (sector, 0.0f, 0.0f, w, inner, drawn);

    if (state != 0)
    {
        g.setFont (juce::Font (0.2f * w, juce::Font::bold));
        g.setColour (juce::Colour (0xFFFFFF00));
        // Text fits a centred square inset by 15% of the width, in at most two lines, shrinking to
        // no less than 70%.
        g.drawFittedText (GetStateText (state, number), (int) (0.15f * w), (int) (0.15f * w), (int) (0.7f * w),
                          (int) (0.7f * w), juce::Justification::centred, 2, 0.7f);
    }

    g.setColour (normal.brighter (0.3f));
    // The lit sector is filled after the text, so it is drawn over it.
    g.fillPath (sector);
    drawnAngle = drawn;
}
} // namespace Work
