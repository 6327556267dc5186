/*
 * Implements a command button that swaps between its normal and highlight images.
 * RefreshFromCommand, given an execution time, installs the highlight as every image and marks the
 * button lit. Each GUI tick restores the normal set once FlashIsOver reports the flash as over,
 * then runs the base command's tick.
 */
#include "ui/widgets/MultipleImageButton.h"

#include "core/NowMs.h"

namespace Work
{
MultipleImageButton::MultipleImageButton (const juce::String& displayName, bool isShareable) :
    juce::ImageButton (juce::String()), MidiCommands::SimpleCommand (displayName, isShareable)
{
    owner = this;
}

void MultipleImageButton::TriggerNow() { TriggerFromGui (NowMs()); }

void MultipleImageButton::SetButtonSize (int width, int height)
{
    setSize (width, height);
    CreateImages();
}

void MultipleImageButton::RefreshFromCommand (const juce::Time& now)
{
    triggerTime = now;

    // A renewed execution only moves triggerTime, so the flash runs on from the latest one without
    // reinstalling the images.
    if (!lit)
    {
        InstallButtonImages (*this, highlightImage, highlightImage, highlightImage);
        lit = true;
    }
}

void MultipleImageButton::GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated)
{
    if (lit && FlashIsOver (now, triggerTime))
    {
        InstallButtonImages (*this, normalImage, highlightImage, highlightImage);
        lit = false;
    }

    SimpleCommand::GuiTimerCallback (now, msSinceTimerCreated);
}

void MultipleImageButton::mouseDown (const juce::MouseEvent& event)
{
    // Replaces the framework's press handling; the press goes only to the command's mouse
    // handling.
    HandleMouseDown (event.mods.isRightButtonDown(), event.mods.isCommandDown());
}
} // namespace Work
