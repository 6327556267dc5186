#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Work
{
/**
    The colours of the MIDI windows. They come from the program's colour scheme, which
    belongs to the user interface built on top of this library, so the owner of a
    window looks them up and hands them over:

        background        colour-scheme entry 0: component backgrounds, the learn
                          table's text
        button            colour-scheme entry 3: the normal colour of the buttons
        windowBackground  channel colour 0: the log window and the modal dialogs, and
                          the highlighted status line
*/
struct MidiWindowColours
{
    juce::Colour background { 0xFF1A0001 };
    juce::Colour button { 0xFF505050 };
    juce::Colour windowBackground { 0xFF303030 };
};

/** The colour of a button that shows a state needing attention. */
inline const juce::Colour attentionColour { 0xFFFF0000 };

/** The light grey of the learn table and the log window's frame and status text. */
inline const juce::Colour lightGreyColour { 0xFFD3D3D3 };
} // namespace Work
