#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work::Testing
{
/**
    The picture writer: a program (tornavel-pictures FOLDER, run by scripts/pictures)
    that draws the strips and the MIDI windows in a few states and writes each as a
    PNG file into FOLDER, for looking at them. It checks nothing and is no test; its
    pictures are made with the test fixtures, so it runs them as GoogleTest cases.
*/

/** Writes the component's picture as FOLDER/name.png; false when it cannot. */
bool WritePicture (juce::Component& component, const juce::String& name);
} // namespace Work::Testing
