#include "dialogs/gui/JuceDialogs.h"

#include "dialogs/gui/KeyboardHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
void JuceDialogs::ShowMessage (const juce::String& title, const juce::String& message)
{
    const KeyboardHome::Scope focusBack;
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, title, message);
}

Dialogs::Answer JuceDialogs::AskYesNoCancel (const juce::String& title)
{
    const KeyboardHome::Scope focusBack;
    switch (juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::NoIcon, title, {}))
    {
        case 1:
            return yes;
        case 2:
            return no;
        default:
            return cancel;
    }
}

bool JuceDialogs::ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                    juce::File& chosen)
{
    const KeyboardHome::Scope focusBack;
    juce::FileChooser chooser (title, start, pattern);

    if (!chooser.browseForFileToSave (true))
        return false;

    chosen = chooser.getResult();
    return true;
}

bool JuceDialogs::ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                    juce::File& chosen)
{
    const KeyboardHome::Scope focusBack;
    juce::FileChooser chooser (title, start, pattern);

    if (!chooser.browseForFileToOpen())
        return false;

    chosen = chooser.getResult();
    return true;
}
} // namespace Work
