/*
 * Keeps the ModalRunner used for dialogs and menus. GetInstance returns the one installed with
 * SetInstance, or else a static runner built on the framework's modal window and pop-up menu.
 */
#include "dialogs/gui/ModalRunner.h"

#include "dialogs/gui/KeyboardHome.h"

namespace Work
{
namespace
{
class FrameworkModalRunner : public ModalRunner
{
public:
    void RunDialog (juce::Component& content, const juce::String& title, juce::Colour background,
                    juce::Component* centreAround) override
    {
        const KeyboardHome::Scope focusBack;
        juce::DialogWindow::LaunchOptions options;
        // Not owned, so the window does not delete content; the caller keeps it and reads it after
        // the run.
        options.content.setNonOwned (&content);
        options.dialogTitle = title;
        options.dialogBackgroundColour = background;
        options.componentToCentreAround = centreAround;
        options.escapeKeyTriggersCloseButton = true;
        options.resizable = false;
        options.useBottomRightCornerResizer = false;
        // Blocks until the dialog closes, since modal loops run in this build.
        options.runModal();
    }

    int ShowMenu (juce::PopupMenu& menu) override { return menu.show(); }
};

ModalRunner* runnerInstance = nullptr;
} // namespace

void ModalRunner::SetInstance (ModalRunner* runner) noexcept { runnerInstance = runner; }

ModalRunner& ModalRunner::GetInstance()
{
    static FrameworkModalRunner frameworkRunner;
    // The static framework runner is created on first use and serves whenever none is installed.
    return runnerInstance != nullptr ? *runnerInstance : frameworkRunner;
}
} // namespace Work
