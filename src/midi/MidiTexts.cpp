/*
 * Holds the MIDI subsystem's fixed texts as constexpr ScrambleText values and hands each one out
 * through its own accessor. The constants sit in an anonymous namespace, so these accessors are
 * the only way to reach them from outside this file. Many labels are meant to be joined to numbers
 * by DescribeKey and DescribeMessage in MidiKey.cpp.
 */
#include "midi/MidiTexts.h"

#include "core/ScrambledText.h"

namespace Work::MidiCommands::Texts
{
namespace
{
// Trailing spaces are part of the label: DescribeKey appends the number directly, giving
// "Controller 7", or "Controller 7=64" with valueSeparatorText.
constexpr auto controlChangeLabelText = ScrambleText<14> ("Controller ");
constexpr auto programChangeLabelText = ScrambleText<14> ("Program ");
constexpr auto noteLabelText = ScrambleText<7> ("Note ");
// DescribeKey returns this for any key whose type is not one of the three bindable ones, with no
// number appended.
constexpr auto otherKeyLabelText = ScrambleText<7> ("Other");
constexpr auto valueSeparatorText = ScrambleText<1> ("=");
// DescribeMessage chains channel label, channel nibble, separator, type label and first data byte,
// so status 0xB3 with controller 7 reads "Channel 3: Controller 7"; channels are shown 0 to 15.
constexpr auto messageChannelLabelText = ScrambleText<9> ("Channel ");
constexpr auto messageChannelSeparatorText = ScrambleText<2> (": ");
// DescribeMessage uses these labels and DescribeKey uses the ones above, so changing one set
// leaves the other as it is.
constexpr auto messageControlChangeLabelText = ScrambleText<15> ("Controller ");
constexpr auto messageProgramChangeLabelText = ScrambleText<15> ("Program ");
constexpr auto messageNoteLabelText = ScrambleText<8> ("Note ");
constexpr auto learnUnavailableText = ScrambleText<42> ("MIDI learn works only while stopped");
constexpr auto learnMenuHeaderText = ScrambleText<19> ("MIDI learn: ");
constexpr auto learnMenuFollowsValueText = ScrambleText<16> (" (follows value)");
constexpr auto learnMenuLearnItemText = ScrambleText<16> ("Learn from MIDI");
// Prefix and suffix bracket the text placed between them: "Remove (" + "Note 60" + ")" gives
// "Remove (Note 60)".
constexpr auto learnMenuRemovePrefixText = ScrambleText<16> ("Remove (");
constexpr auto learnMenuRemoveSuffixText = ScrambleText<1> (")");
constexpr auto alreadyBoundText = ScrambleText<46> ("This MIDI message is already bound to it.");
// A name placed between conflict prefix and suffix reads as one sentence only while the trailing
// and leading spaces are kept.
constexpr auto conflictPrefixText = ScrambleText<36> ("This MIDI message is used by ");
constexpr auto conflictSuffixText = ScrambleText<24> (" and cannot be shared.");
constexpr auto invalidKeyText = ScrambleText<40> ("not a MIDI binding: ");
constexpr auto tooManyKeysText = ScrambleText<40> ("further entries skipped: ");
// errorEndText is a newline, so each error built with it ends its own line.
constexpr auto errorNameSeparatorText = ScrambleText<2> (": ");
constexpr auto errorEndText = ScrambleText<1> ("\n");
// These settings keys and the file root tag name stored data, so changing one of these strings
// leaves data written under the old name unfound.
constexpr auto associationsKeyText = ScrambleText<26> ("midiAssociations");
constexpr auto ignoreListKeyText = ScrambleText<10> ("midiIgnore");
constexpr auto lastFileKeyText = ScrambleText<25> ("midiAssociationsFile");
constexpr auto fileRootTagText = ScrambleText<35> ("MidiAssociationsFile");
constexpr auto fileExtensionText = ScrambleText<18> (".midimap");
// The wildcard is the extension with a leading star, so the two should be edited together.
constexpr auto fileWildcardText = ScrambleText<19> ("*.midimap");
constexpr auto exportTitleText = ScrambleText<61> ("Export the MIDI bindings");
constexpr auto importTitleText = ScrambleText<61> ("Import MIDI bindings");
constexpr auto exportFailureText = ScrambleText<40> ("Could not write the MIDI bindings to ");
constexpr auto exportFailureEndText = ScrambleText<1> (".");
constexpr auto overwriteQuestionText = ScrambleText<60> ("The file exists. Replace it?");
constexpr auto importWarningText =
    ScrambleText<157> ("Importing replaces every MIDI binding with those of the file. Continue?");
constexpr auto wrongFileText = ScrambleText<44> ("This is not a MIDI bindings file.");
constexpr auto importRefusedText = ScrambleText<48> ("The MIDI bindings were not imported");
} // namespace

// Each accessor calls ToString and returns a new juce::String by value, so callers own and may
// change the result.
juce::String ControlChangeLabel() { return controlChangeLabelText.ToString(); }
juce::String ProgramChangeLabel() { return programChangeLabelText.ToString(); }
juce::String NoteLabel() { return noteLabelText.ToString(); }
juce::String OtherKeyLabel() { return otherKeyLabelText.ToString(); }
juce::String ValueSeparator() { return valueSeparatorText.ToString(); }
juce::String MessageChannelLabel() { return messageChannelLabelText.ToString(); }
juce::String MessageChannelSeparator() { return messageChannelSeparatorText.ToString(); }
juce::String MessageControlChangeLabel() { return messageControlChangeLabelText.ToString(); }
juce::String MessageProgramChangeLabel() { return messageProgramChangeLabelText.ToString(); }
juce::String MessageNoteLabel() { return messageNoteLabelText.ToString(); }
juce::String LearnUnavailable() { return learnUnavailableText.ToString(); }
juce::String LearnMenuHeader() { return learnMenuHeaderText.ToString(); }
juce::String LearnMenuFollowsValue() { return learnMenuFollowsValueText.ToString(); }
juce::String LearnMenuLearnItem() { return learnMenuLearnItemText.ToString(); }
juce::String LearnMenuRemovePrefix() { return learnMenuRemovePrefixText.ToString(); }
juce::String LearnMenuRemoveSuffix() { return learnMenuRemoveSuffixText.ToString(); }
juce::String AlreadyBound() { return alreadyBoundText.ToString(); }
juce::String ConflictPrefix() { return conflictPrefixText.ToString(); }
juce::String ConflictSuffix() { return conflictSuffixText.ToString(); }
juce::String InvalidKey() { return invalidKeyText.ToString(); }
juce::String TooManyKeys() { return tooManyKeysText.ToString(); }
juce::String ErrorNameSeparator() { return errorNameSeparatorText.ToString(); }
juce::String ErrorEnd() { return errorEndText.ToString(); }
juce::String AssociationsKey() { return associationsKeyText.ToString(); }
juce::String IgnoreListKey() { return ignoreListKeyText.ToString(); }
juce::String LastFileKey() { return lastFileKeyText.ToString(); }
juce::String FileRootTag() { return fileRootTagText.ToString(); }
juce::String FileExtension() { return fileExtensionText.ToString(); }
juce::String FileWildcard() { return fileWildcardText.ToString(); }
juce::String ExportTitle() { return exportTitleText.ToString(); }
juce::String ImportTitle() { return importTitleText.ToString(); }
juce::String ExportFailure() { return exportFailureText.ToString(); }
juce::String ExportFailureEnd() { return exportFailureEndText.ToString(); }
juce::String OverwriteQuestion() { return overwriteQuestionText.ToString(); }
juce::String ImportWarning() { return importWarningText.ToString(); }
juce::String WrongFile() { return wrongFileText.ToString(); }
juce::String ImportRefused() { return importRefusedText.ToString(); }
} // namespace Work::MidiCommands::Texts
