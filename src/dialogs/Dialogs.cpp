/*
 * The static helpers forward to one file-local pointer. SetInstance stores it without taking
 * ownership, so it must be cleared before that object is destroyed.
 */
#include "dialogs/Dialogs.h"

namespace Work
{
namespace
{
Dialogs* dialogsInstance = nullptr;
}

void Dialogs::SetInstance (Dialogs* dialogs) noexcept { dialogsInstance = dialogs; }

Dialogs* Dialogs::GetInstance() noexcept { return dialogsInstance; }

void Dialogs::Message (const juce::String& title, const juce::String& message)
{
    if (dialogsInstance != nullptr)
        dialogsInstance->ShowMessage (title, message);
}

void Dialogs::CloseMessageBox (const juce::String& title)
{
    if (dialogsInstance != nullptr)
        dialogsInstance->CloseMessage (title);
}

Dialogs::Answer Dialogs::Ask (const juce::String& title)
{
    return dialogsInstance != nullptr ? dialogsInstance->AskYesNoCancel (title) : cancel;
}
} // namespace Work
