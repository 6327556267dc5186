/*
 * Inserts line breaks so that no run without spaces is wider than the given width. Text is split
 * into space and non-space pieces. Runs that are too wide are broken after slashes, and any slash
 * piece still too wide is broken between characters.
 */
#include "dialogs/gui/AlertText.h"

namespace Work
{
namespace
{
/** The text cut into runs without spaces and the spaces between them, in order. */
juce::StringArray SplitAtSpaces (const juce::String& text)
{
    juce::StringArray pieces;
    juce::String piece;
    bool inSpace = false;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const bool space = juce::CharacterFunctions::isWhitespace (*p);

        // A piece closes where whitespace starts or ends, so each piece is all spaces or all
        // non-spaces. For example, "a  bc" gives "a", "  " and "bc".
        if (space != inSpace && piece.isNotEmpty())
        {
            pieces.add (piece);
            piece.clear();
        }

        inSpace = space;
        piece += *p;
    }

    if (piece.isNotEmpty())
        pieces.add (piece);

    return pieces;
}

/** The run cut after every '/'. */
juce::StringArray SplitAfterSlashes (const juce::String& run)
{
    juce::StringArray pieces;
    juce::String piece;

    for (auto p = run.getCharPointer(); !p.isEmpty(); ++p)
    {
        piece += *p;

        if (*p == '/')
        {
            pieces.add (piece);
            piece.clear();
        }
    }

    if (piece.isNotEmpty())
        pieces.add (piece);

    return pieces;
}

juce::String BreakRun (const juce::String& run, const juce::Font& font, float width)
{
    juce::StringArray lines;
    juce::String line;

    const auto add = [&] (const juce::String& piece)
    {
        // A line is only ended when it already holds text, so a piece wider than the width sits
        // alone on a line.
        if (line.isNotEmpty() && font.getStringWidthFloat (line + piece) > width)
        {
            lines.add (line);
            line.clear();
        }

        line += piece;
    };

    for (const auto& piece : SplitAfterSlashes (run))
    {
        if (font.getStringWidthFloat (piece) <= width)
        {
            add (piece);
            continue;
        }

        // Such a piece is added one character at a time, so a break may fall inside a word.
        for (auto p = piece.getCharPointer(); !p.isEmpty(); ++p)
            add (juce::String::charToString (*p));
    }

    // Every added piece is non-empty, so the last line always holds text.
    lines.add (line);
    return lines.joinIntoString ("\n");
}
} // namespace

juce::String AlertText::BreakLongRuns (const juce::String& text, const juce::Font& font, float width)
{
    juce::String broken;

    for (const auto& piece : SplitAtSpaces (text))
    {
        // Whitespace pieces are kept as they are even when too wide; only non-space runs are
        // broken.
        const bool longRun =
            !juce::CharacterFunctions::isWhitespace (piece[0]) && font.getStringWidthFloat (piece) > width;
        broken << (longRun ? BreakRun (piece, font, width) : piece);
    }

    return broken;
}
} // namespace Work
