#include "dialogs/gui/JuceDialogs.h"

#include "dialogs/gui/AlertText.h"
#include "dialogs/gui/KeyboardHome.h"
#include "dialogs/gui/OpenFileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
std::unique_ptr<juce::AlertWindow> JuceDialogs::CreateMessageBox (const juce::String& title,
                                                                  const juce::String& message)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto brokenTitle = AlertText::BreakLongRuns (title, lookAndFeel.getAlertWindowTitleFont());
    const auto brokenMessage = AlertText::BreakLongRuns (message, lookAndFeel.getAlertWindowMessageFont());

    return std::unique_ptr<juce::AlertWindow> (lookAndFeel.createAlertWindow (
        brokenTitle, brokenMessage, TRANS ("OK"), {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
}

void JuceDialogs::ShowMessage (const juce::String& title, const juce::String& message)
{
    const KeyboardHome::Scope focusBack;
    const auto box = CreateMessageBox (title, message);
    shownBoxes.push_back ({ title, box.get() });
    box->runModalLoop();
    std::erase_if (shownBoxes, [&box] (const ShownBox& shown) { return shown.box == box.get(); });
}

void JuceDialogs::CloseMessage (const juce::String& title)
{
    for (const auto& shown : shownBoxes)
        if (shown.title == title)
            shown.box->exitModalState (0);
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

    if (!juce::FileChooser::isPlatformDialogAvailable())
        return OpenFileDialog (title, start, pattern).Run (chosen);

    juce::FileChooser chooser (title, start, pattern);

    if (!chooser.browseForFileToOpen())
        return false;

    chosen = chooser.getResult();
    return true;
}
} // namespace Work
