#include "midi/MidiTexts.h"

namespace Work::MidiCommands::Texts
{
juce::String ControlChangeLabel () { return "Controller "; }
juce::String ProgramChangeLabel () { return "Program "; }
juce::String NoteLabel () { return "Note "; }
juce::String OtherKeyLabel () { return "Other"; }
juce::String ValueSeparator () { return "="; }
juce::String MessageChannelLabel () { return "Channel "; }
juce::String MessageChannelSeparator () { return ": "; }
juce::String MessageControlChangeLabel () { return "Controller "; }
juce::String MessageProgramChangeLabel () { return "Program "; }
juce::String MessageNoteLabel () { return "Note "; }

juce::String LearnUnavailable () { return "MIDI learn works only while stopped"; }
juce::String LearnMenuHeader () { return "MIDI learn: "; }
juce::String LearnMenuFollowsValue () { return " (follows value)"; }
juce::String LearnMenuLearnItem () { return "Learn from MIDI"; }
juce::String LearnMenuRemovePrefix () { return "Remove ("; }
juce::String LearnMenuRemoveSuffix () { return ")"; }

juce::String AlreadyBound () { return "This MIDI message is already bound to it."; }
juce::String ConflictPrefix () { return "This MIDI message is used by "; }
juce::String ConflictSuffix () { return ", which cannot share it."; }
juce::String InvalidKey () { return "not a MIDI binding: "; }
juce::String TooManyKeys () { return "too many bindings, skipped: "; }
juce::String ErrorNameSeparator () { return ": "; }
juce::String ErrorEnd () { return "\n"; }

juce::String AssociationsKey () { return "midiAssociations"; }
juce::String IgnoreListKey () { return "midiIgnore"; }
juce::String LastFileKey () { return "midiAssociationsFile"; }
juce::String FileRootTag () { return "MidiAssociationsFile"; }
juce::String FileExtension () { return ".midimap"; }
juce::String FileWildcard () { return "*.midimap"; }
juce::String ExportTitle () { return "Export the MIDI bindings"; }
juce::String ImportTitle () { return "Import MIDI bindings"; }
juce::String ExportFailure () { return "Could not write the MIDI bindings to "; }
juce::String ExportFailureEnd () { return "."; }
juce::String OverwriteQuestion () { return "The file exists. Replace it?"; }
juce::String ImportWarning () { return "Importing replaces every MIDI binding with those of the file. Continue?"; }
juce::String WrongFile () { return "This is not a MIDI bindings file."; }
} // namespace Work::MidiCommands::Texts
