#pragma once

#include <juce_core/juce_core.h>

/** The texts of the MIDI log window, the MIDI learn table and the MIDI filter editor.
    Message thread only. */
namespace Work::MidiWindowTexts
{
// MIDI log window
juce::String LogIntroduction();
juce::String LogLineOpening();
juce::String LearnPromptOpening();
juce::String LearnPromptClosing();
juce::String LearnSuccessOpening();
juce::String LearnSuccessMiddle();
juce::String LearnSuccessClosing();
juce::String CaptureButtonCapturing();
juce::String CaptureButtonPaused();
juce::String FilterButton();
juce::String FilterDialogTitle();

// MIDI learn table
juce::String LearnTableTitle();
juce::String LearnTableFirstHint();
juce::String LearnTableSecondHint();
juce::String NameColumnTitle();
juce::String KindColumnTitle();
juce::String ShareableColumnTitle();
juce::String KeysColumnTitle();
juce::String CommandKind();
juce::String ControlChangeKind();
juce::String ToggleKind();
juce::String Shareable();
juce::String NotShareable();
juce::String KeySeparator();

// MIDI filter editor
juce::String FilterColumnTitle();
juce::String AddFilterButton();
juce::String FilterHint();
juce::String RemoveFilterOpening();
juce::String RemoveFilterClosing();
juce::String AddFilterTitle();
juce::String ControlChangeType();
juce::String ProgramChangeType();
juce::String NoteType();
juce::String ConfirmFilterButton();
juce::String AlreadyIgnoredClosing();
} // namespace Work::MidiWindowTexts
