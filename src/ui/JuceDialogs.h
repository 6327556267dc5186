#pragma once

#include "midi/Dialogs.h"

namespace Work
{
/** The program's modal dialogs over the framework's alert windows and file
    choosers. Installs itself as the Dialogs instance for its lifetime (when no
    other instance is installed) and removes itself again. Message thread only. */
class JuceDialogs : public Dialogs
{
public:
    JuceDialogs();
    ~JuceDialogs() override;

    void ShowMessage (const juce::String& title, const juce::String& message) override;
    Answer AskYesNoCancel (const juce::String& title) override;
    bool ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           juce::File& chosen) override;
    bool ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           juce::File& chosen) override;

private:
    bool installed = false;

    JUCE_DECLARE_NON_COPYABLE (JuceDialogs)
};
} // namespace Work
