#pragma once

#include <juce_core/juce_core.h>

/** The MIDI subsystem's own texts: labels, menu entries, messages, settings keys and
    XML names. Message thread only. */
namespace Work::MidiCommands::Texts
{
// Keys and messages
juce::String ControlChangeLabel();
juce::String ProgramChangeLabel();
juce::String NoteLabel();
juce::String OtherKeyLabel();
juce::String ValueSeparator();
juce::String MessageChannelLabel();
juce::String MessageChannelSeparator();
juce::String MessageControlChangeLabel();
juce::String MessageProgramChangeLabel();
juce::String MessageNoteLabel();

// Learn click and learn menu
juce::String LearnUnavailable();
juce::String LearnMenuHeader();
juce::String LearnMenuFollowsValue();
juce::String LearnMenuLearnItem();
juce::String LearnMenuRemovePrefix();
juce::String LearnMenuRemoveSuffix();

// Learn errors
juce::String AlreadyBound();
juce::String ConflictPrefix();
juce::String ConflictSuffix();
juce::String InvalidKey();
juce::String TooManyKeys();
juce::String ErrorNameSeparator();
juce::String ErrorEnd();

// Settings keys and the associations file
juce::String AssociationsKey();
juce::String IgnoreListKey();
juce::String LastFileKey();
juce::String FileRootTag();
juce::String FileExtension();
juce::String FileWildcard();
juce::String ExportTitle();
juce::String ImportTitle();
juce::String ExportFailure();
juce::String ExportFailureEnd();
juce::String OverwriteQuestion();
juce::String ImportWarning();
juce::String WrongFile();
juce::String ImportRefused();
} // namespace Work::MidiCommands::Texts
