#pragma once

#include <juce_core/juce_core.h>

namespace Work
{
/**
    The modal dialogs that message-thread code of the headless subsystems needs: a
    message box, a yes/no/cancel question and the file choosers. The user interface
    installs the implementation over the framework's windows; tests install a scripted
    one. With none installed, boxes show nothing, questions answer cancel and
    choosers return no file. Message thread only.
*/
class Dialogs
{
public:
    enum Answer
    {
        cancel = 0,
        yes = 1,
        no = 2
    };

    virtual ~Dialogs() = default;

    /** A box with no icon, the text as its title, an empty message and an "ok" button. */
    virtual void ShowMessage (const juce::String& title, const juce::String& message) = 0;

    /** Closes the message box with this title while it shows (it waits for the user
        while what it says changes behind it); nothing when none shows. */
    virtual void CloseMessage (const juce::String& title) = 0;

    virtual Answer AskYesNoCancel (const juce::String& title) = 0;

    /** A save dialog warning before an existing file is overwritten; false on cancel. */
    virtual bool ChooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                   juce::File& chosen) = 0;

    /** An open dialog; false on cancel. */
    virtual bool ChooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                   juce::File& chosen) = 0;

    static void SetInstance (Dialogs* dialogs) noexcept;
    static Dialogs* GetInstance() noexcept;

    static void Message (const juce::String& title, const juce::String& message = {});
    static void CloseMessageBox (const juce::String& title);
    static Answer Ask (const juce::String& title);
};
} // namespace Work
