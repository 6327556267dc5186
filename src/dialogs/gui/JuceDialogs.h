#pragma once

#include "dialogs/Dialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Work
{
/**
    The dialogs as the framework's modal windows: message boxes without an icon, with
    long paths broken into lines (AlertText), and the program's own file chooser
    (FileChooserDialog), which lists folders through the one conversion of system
    text (modal loops are enabled in this build).
    The main window installs one with Dialogs::SetInstance for the program's
    lifetime. When one closes, the keyboard goes back as KeyboardHome says.
*/
class JuceDialogs : public Dialogs
{
public:
    void ShowMessage (const juce::String& title, const juce::String& message) override;
    void CloseMessage (const juce::String& title) override;
    Answer AskYesNoCancel (const juce::String& title) override;
    bool ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           juce::File& chosen) override;
    bool ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           juce::File& chosen) override;

    /** The box that ShowMessage shows, not yet on the screen. */
    static std::unique_ptr<juce::AlertWindow> CreateMessageBox (const juce::String& title, const juce::String& message);

private:
    struct ShownBox
    {
        juce::String title;
        juce::AlertWindow* box;
    };

    std::vector<ShownBox> shownBoxes;
};
} // namespace Work
