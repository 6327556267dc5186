/*
 * Turns display names into XML-safe stored names, and routes a widget's mouse-down either to the
 * learn path or to firing the widget.
 */
#include "midi/MidiGuiListener.h"

#include "core/NowMs.h"
#include "dialogs/Dialogs.h"
#include "midi/MidiTexts.h"

namespace Work::MidiCommands
{
namespace
{
bool IsNameStartCharacter (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameCharacter (juce::juce_wchar c) noexcept
{
    return IsNameStartCharacter (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
} // namespace

juce::String MidiGuiSerializationName::MakeSerializationName (const juce::String& displayName)
{
    // "Play & Rec" becomes "Play__Rec": the spaces turn into underscores first, then the ampersand
    // is dropped.
    const auto replaced = displayName.replace (" ", "_").removeCharacters ("&");

    juce::String name;

    for (auto p = replaced.getCharPointer(); !p.isEmpty(); ++p)
        name << juce::String::charToString (IsNameCharacter (*p) ? *p : (juce::juce_wchar) '_');

    // "3rd Loop" becomes "_3rd_Loop", and an empty display name gives "_".
    if (name.isEmpty() || !IsNameStartCharacter (name[0]))
        name = "_" + name;

    return name;
}

bool MidiGuiListener::HandleLearnClick (bool rightButtonDown, bool commandKeyDown)
{
    if (!rightButtonDown && !commandKeyDown)
        return false;

    // A learn click returns true even when learn mode is off, so the widget does not fire on it.
    if (learnModeEnabled)
        learnRequested = true;
    else
        Dialogs::Message (Texts::LearnUnavailable());

    return true;
}

void CommandListener::HandleMouseDown (bool rightButtonDown, bool commandKeyDown)
{
    if (!HandleLearnClick (rightButtonDown, commandKeyDown))
        TriggerFromGui (NowMs());
}

void ToggleListener::HandleMouseDown (bool rightButtonDown, bool commandKeyDown)
{
    if (!HandleLearnClick (rightButtonDown, commandKeyDown))
        ToggleFromGui (NowMs());
}
} // namespace Work::MidiCommands
