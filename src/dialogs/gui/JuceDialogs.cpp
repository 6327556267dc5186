/*
 * Implements Dialogs with the framework's modal alert windows and FileChooserDialog. Each call
 * that shows a window holds a KeyboardHome::Scope, so the keyboard focus goes back when the window
 * closes. ShowMessage records each open box with its title, so CloseMessage can end it from
 * elsewhere while it runs.
 */
#include "dialogs/gui/JuceDialogs.h"

#include "core/ScrambledText.h"
#include "dialogs/gui/AlertText.h"
#include "dialogs/gui/FileChooserDialog.h"
#include "dialogs/gui/KeyboardHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
namespace
{
constexpr auto overwriteTitle = ScrambleText<24> ("File already exists");
constexpr auto overwriteStart = ScrambleText<32> ("There's already a file called: ");
constexpr auto overwriteEnd = ScrambleText<48> ("\n\nAre you sure you want to overwrite it?");
constexpr auto overwriteText = ScrambleText<16> ("Overwrite");
constexpr auto cancelText = ScrambleText<8> ("Cancel");
} // namespace

// Long runs in both texts are broken with the look-and-feel's own alert fonts; the box has a
// single OK button and is returned without being shown.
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
    // Recorded before the modal loop starts, so CloseMessage called during the loop finds the box;
    // removed once the loop ends, so no pointer outlives the box.
    shownBoxes.push_back ({ title, box.get() });
    box->runModalLoop();
    std::erase_if (shownBoxes, [&box] (const ShownBox& shown) { return shown.box == box.get(); });
}

void JuceDialogs::CloseMessage (const juce::String& title)
{
    // Every shown box with that title closes, including nested ones.
    for (const auto& shown : shownBoxes)
        if (shown.title == title)
            shown.box->exitModalState (0);
}

Dialogs::Answer JuceDialogs::AskYesNoCancel (const juce::String& title)
{
    const KeyboardHome::Scope focusBack;
    // The framework returns 1 for yes, 2 for no and 0 for cancel; any other value also counts as
    // cancel.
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

// The program's own chooser, also where a native one is installed: the native ones
// answer with raw bytes that the framework makes text of before they reach the
// program, so a name that is not valid text would come back as another name.
bool JuceDialogs::ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                    juce::File& chosen)
{
    const KeyboardHome::Scope focusBack;
    // Returns true when Overwrite is clicked, which lets Take replace the file.
    const auto askToOverwrite = [] (const juce::File& file)
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, overwriteTitle.ToString(),
                                                   overwriteStart.ToString() + file.getFullPathName() +
                                                       overwriteEnd.ToString(),
                                                   overwriteText.ToString(), cancelText.ToString());
    };

    // The chooser is a temporary that lives only for the Run call.
    return FileChooserDialog (FileChooserDialog::Mode::save, start, pattern, askToOverwrite).Run (title, chosen);
}

bool JuceDialogs::ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                    juce::File& chosen)
{
    const KeyboardHome::Scope focusBack;
    return FileChooserDialog (FileChooserDialog::Mode::open, start, pattern).Run (title, chosen);
}
} // namespace Work
