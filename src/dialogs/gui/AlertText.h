#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Work
{
/**
    Texts for the framework's alert windows. Their layout breaks lines only at
    spaces, so a longer word than the box is wide (a path, mostly) is cut at both
    ends. Here every run without spaces that is wider than a line is broken into
    lines after its '/' characters, and between characters only where a piece
    between two '/' is wider than a line by itself: every character shows, and a
    path reads as folders.
*/
struct AlertText
{
    /** The widest line of a broken run, in pixels; the alert box is wider than that
        on any screen of 630 pixels or more. */
    static constexpr float lineWidth = 400.0f;

    /** text with every run wider than width (in font) broken into lines. */
    static juce::String BreakLongRuns (const juce::String& text, const juce::Font& font, float width = lineWidth);
};
} // namespace Work
