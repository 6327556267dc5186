#pragma once

#include "core/GuiTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    The circular loop cursor of the loop information display: a ring whose lit
    sector grows clockwise from twelve o'clock as the main loop plays, with the
    length type of the next secondary loop written in its middle.

    The looper's user-interface side writes the angle on the message thread; the
    cursor's own GUI tick then repaints only the quarter (or half) of the ring
    that the change touched. Message thread only.
*/
class LoopCursorComponent : public juce::Component, public GuiTimerClient
{
public:
    explicit LoopCursorComponent (float ringRatio);

    /** The loop type (0 idle, 1 to 8) and the Part multiplier shown with types 6 to 8. */
    void SetState (int newState, int newNumber);

    /** The played fraction of the main loop, 0 to 2 pi; the next tick repaints. */
    void SetAngle (float radians) noexcept { angle = radians; }

    float GetAngle() const noexcept { return angle; }
    float GetDrawnAngle() const noexcept { return drawnAngle; }
    int GetState() const noexcept { return state; }
    int GetNumber() const noexcept { return number; }

    /** The text written in the middle for a state; empty for state 0. */
    static juce::String GetStateText (int state, int number);

    /** The part of a w x h cursor to repaint when the angle moves from drawn to now;
        empty when it did not move. */
    static juce::Rectangle<int> GetRepaintArea (float drawn, float now, int w, int h) noexcept;

    void paint (juce::Graphics& g) override;
    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

private:
    float angle = 0.0f;
    float drawnAngle = 0.0f;
    const float ringRatio;
    int state = 0;
    int number = 1;

    JUCE_DECLARE_NON_COPYABLE (LoopCursorComponent)
};
} // namespace Work
