/*
 * Routes modal dialogs and pop-up menus through one replaceable runner. GetInstance returns
 * whatever SetInstance last installed, or a built-in runner over the framework's dialog window and
 * pop-up menu when none is installed. The built-in runner blocks until the dialog or menu closes.
 */
#include "midi/gui/MidiModalRunner.h"

#include "midi/gui/KeyboardHome.h"

namespace Work
{
namespace
{
class FrameworkModalRunner : public MidiModalRunner
{
public:
    void RunDialog (juce::Component& content, const juce::String& title, juce::Colour background,
                    juce::Component* centreAround) override
    {
        // Lives for the whole modal run, so it is destroyed only after runModal has returned.
        const KeyboardHome::Scope focusBack;
        juce::DialogWindow::LaunchOptions options;
        // The dialog does not take ownership, so the caller keeps the content and it must stay
        // alive until runModal returns.
        options.content.setNonOwned (&content);
        options.dialogTitle = title;
        options.dialogBackgroundColour = background;
        options.componentToCentreAround = centreAround;
        options.escapeKeyTriggersCloseButton = true;
        options.resizable = false;
        options.useBottomRightCornerResizer = false;
        options.runModal();
    }

    int ShowMenu (juce::PopupMenu& menu) override { return menu.show(); }
};

MidiModalRunner* runnerInstance = nullptr;
} // namespace

void MidiModalRunner::SetInstance (MidiModalRunner* runner) noexcept { runnerInstance = runner; }

MidiModalRunner& MidiModalRunner::GetInstance()
{
    static FrameworkModalRunner frameworkRunner;
    // Passing nullptr to SetInstance brings back the framework runner. The static is built on
    // first use.
    return runnerInstance != nullptr ? *runnerInstance : frameworkRunner;
}
} // namespace Work
