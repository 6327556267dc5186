/*
 * Holds the texts of the MIDI log window, the learn table and the filter editor as compile-time
 * constants in an anonymous namespace. The functions below are the only way to reach them, and
 * each converts its constant to a juce::String with ToString. Several texts are fragments that a
 * caller joins around its own words, so their spaces and punctuation are part of the text and must
 * be kept when editing.
 */
#include "midi/gui/MidiWindowTexts.h"

#include "core/ScrambledText.h"

namespace Work::MidiWindowTexts
{
namespace
{
// Each constant is built by ScrambleText from its literal, with a template argument chosen per
// text, so editing a literal also means revisiting its argument.
constexpr auto logIntroductionText = ScrambleText<31> ("MIDI messages as they arrive:");
// Pairs with nothing here, so the rest of the line, including any closing mark, comes from the
// caller.
constexpr auto logLineOpeningText = ScrambleText<6> ("(");
// The opening ends in a space and the closing has none, so opening + "Volume" + closing gives
// "Send a MIDI message for Volume!".
constexpr auto learnPromptOpeningText = ScrambleText<30> ("Send a MIDI message for ");
constexpr auto learnPromptClosingText = ScrambleText<1> ("!");
// The middle piece has a space on each side, so opening + "A" + middle + "B" + closing reads
// "Learnt A for B.".
constexpr auto learnSuccessOpeningText = ScrambleText<13> ("Learnt ");
constexpr auto learnSuccessMiddleText = ScrambleText<16> (" for ");
constexpr auto learnSuccessClosingText = ScrambleText<1> (".");
// Two texts for the same button, one for each capture state.
constexpr auto captureButtonCapturingText = ScrambleText<14> ("Pause capture");
constexpr auto captureButtonPausedText = ScrambleText<15> ("Resume capture");
constexpr auto filterButtonText = ScrambleText<11> ("Ignored...");
constexpr auto filterDialogTitleText = ScrambleText<20> ("Ignored MIDI input");

constexpr auto learnTableTitleText = ScrambleText<30> ("MIDI learn table");
// Shown in full as one line each. Longer hints mean less room in the table header.
constexpr auto learnTableFirstHintText = ScrambleText<55> ("Right-click or Ctrl-click a control to learn MIDI.");
constexpr auto learnTableSecondHintText =
    ScrambleText<94> ("Learning works while the transport is stopped; keys marked shared may drive several controls.");
constexpr auto nameColumnTitleText = ScrambleText<15> ("Control");
constexpr auto kindColumnTitleText = ScrambleText<4> ("Kind");
constexpr auto shareableColumnTitleText = ScrambleText<8> ("Shared");
constexpr auto keysColumnTitleText = ScrambleText<12> ("MIDI keys");
constexpr auto commandKindText = ScrambleText<13> ("Command");
constexpr auto controlChangeKindText = ScrambleText<13> ("Controller");
constexpr auto toggleKindText = ScrambleText<13> ("Toggle");
// Used as cell values for the shared column, one per state.
constexpr auto shareableText = ScrambleText<3> ("Yes");
constexpr auto notShareableText = ScrambleText<2> ("No");
// Ends in a space, so keys joined with it read "A, B".
constexpr auto keySeparatorText = ScrambleText<2> (", ");

constexpr auto filterColumnTitleText = ScrambleText<13> ("Ignored MIDI");
constexpr auto addFilterButtonText = ScrambleText<23> ("Ignore a message...");
constexpr auto filterHintText = ScrambleText<54> ("Right-click or Ctrl-click an entry to remove it.");
// Pairs with the closing ")", so opening + "X" + closing gives "Stop ignoring (X)".
constexpr auto removeFilterOpeningText = ScrambleText<19> ("Stop ignoring (");
constexpr auto removeFilterClosingText = ScrambleText<1> (")");
constexpr auto addFilterTitleText = ScrambleText<36> ("Ignore a MIDI message");
constexpr auto controlChangeTypeText = ScrambleText<27> ("Control change");
constexpr auto programChangeTypeText = ScrambleText<27> ("Program change");
constexpr auto noteTypeText = ScrambleText<15> ("Note");
constexpr auto confirmFilterButtonText = ScrambleText<23> ("Ignore this message");
// Starts with a space, so it follows a description directly: "X" + this gives "X is already
// ignored.".
constexpr auto alreadyIgnoredClosingText = ScrambleText<40> (" is already ignored.");
} // namespace

// A new juce::String is built on every call, so a caller that uses a text often may keep the
// result.
juce::String LogIntroduction() { return logIntroductionText.ToString(); }
juce::String LogLineOpening() { return logLineOpeningText.ToString(); }
juce::String LearnPromptOpening() { return learnPromptOpeningText.ToString(); }
juce::String LearnPromptClosing() { return learnPromptClosingText.ToString(); }
juce::String LearnSuccessOpening() { return learnSuccessOpeningText.ToString(); }
juce::String LearnSuccessMiddle() { return learnSuccessMiddleText.ToString(); }
juce::String LearnSuccessClosing() { return learnSuccessClosingText.ToString(); }
juce::String CaptureButtonCapturing() { return captureButtonCapturingText.ToString(); }
juce::String CaptureButtonPaused() { return captureButtonPausedText.ToString(); }
juce::String FilterButton() { return filterButtonText.ToString(); }
juce::String FilterDialogTitle() { return filterDialogTitleText.ToString(); }

// Learn table texts follow the same pattern: one accessor per constant, nothing cached.
juce::String LearnTableTitle() { return learnTableTitleText.ToString(); }
juce::String LearnTableFirstHint() { return learnTableFirstHintText.ToString(); }
juce::String LearnTableSecondHint() { return learnTableSecondHintText.ToString(); }
juce::String NameColumnTitle() { return nameColumnTitleText.ToString(); }
juce::String KindColumnTitle() { return kindColumnTitleText.ToString(); }
juce::String ShareableColumnTitle() { return shareableColumnTitleText.ToString(); }
juce::String KeysColumnTitle() { return keysColumnTitleText.ToString(); }
juce::String CommandKind() { return commandKindText.ToString(); }
juce::String ControlChangeKind() { return controlChangeKindText.ToString(); }
juce::String ToggleKind() { return toggleKindText.ToString(); }
juce::String Shareable() { return shareableText.ToString(); }
juce::String NotShareable() { return notShareableText.ToString(); }
juce::String KeySeparator() { return keySeparatorText.ToString(); }

// Filter editor texts, each again a direct conversion of its constant.
juce::String FilterColumnTitle() { return filterColumnTitleText.ToString(); }
juce::String AddFilterButton() { return addFilterButtonText.ToString(); }
juce::String FilterHint() { return filterHintText.ToString(); }
juce::String RemoveFilterOpening() { return removeFilterOpeningText.ToString(); }
juce::String RemoveFilterClosing() { return removeFilterClosingText.ToString(); }
juce::String AddFilterTitle() { return addFilterTitleText.ToString(); }
juce::String ControlChangeType() { return controlChangeTypeText.ToString(); }
juce::String ProgramChangeType() { return programChangeTypeText.ToString(); }
juce::String NoteType() { return noteTypeText.ToString(); }
juce::String ConfirmFilterButton() { return confirmFilterButtonText.ToString(); }
juce::String AlreadyIgnoredClosing() { return alreadyIgnoredClosingText.ToString(); }
} // namespace Work::MidiWindowTexts
