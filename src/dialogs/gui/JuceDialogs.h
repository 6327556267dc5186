#pragma once

#include "dialogs/Dialogs.h"

namespace Work
{
/**
    The dialogs as the framework's modal windows: message boxes without an icon and
    the native file choosers (modal loops are enabled in this build). The main window
    installs one with Dialogs::SetInstance for the program's lifetime. When one
    closes, the keyboard goes back as KeyboardHome says.
*/
class JuceDialogs : public Dialogs
{
public:
    void ShowMessage (const juce::String& title, const juce::String& message) override;
    Answer AskYesNoCancel (const juce::String& title) override;
    bool ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           juce::File& chosen) override;
    bool ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           juce::File& chosen) override;
};
} // namespace Work
