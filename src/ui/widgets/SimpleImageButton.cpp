/*
 * Implements a momentary image button. Presses reach the command object through HandleMouseDown or
 * TriggerNow, and each reported execution arrives as RefreshFromCommand. That shows the flash
 * image for every state until the GUI tick finds FlashIsOver, and then it restores the normal,
 * over and over images.
 */
#include "ui/widgets/SimpleImageButton.h"

#include "core/NowMs.h"

namespace Work
{
SimpleImageButton::SimpleImageButton (const juce::String& displayName, bool isShareable) :
    juce::ImageButton (juce::String()), MidiCommands::SimpleCommand (displayName, isShareable)
{
    owner = this;
}

void SimpleImageButton::TriggerNow() { TriggerFromGui (NowMs()); }

void SimpleImageButton::SetButtonSize (int width, int height)
{
    setSize (width, height);
    CreateImages();
}

void SimpleImageButton::RefreshFromCommand (const juce::Time& now)
{
    triggerTime = now;

    if (!lit)
    {
        // The images are installed only on the first execution of a flash; later ones just move
        // triggerTime forward.
        InstallButtonImages (*this, flashImage, flashImage, flashImage);
        lit = true;
    }
}

void SimpleImageButton::GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated)
{
    if (lit && FlashIsOver (now, triggerTime))
    {
        // The normal set uses the over image for both hover and pressed.
        InstallButtonImages (*this, normalImage, overImage, overImage);
        lit = false;
    }

    SimpleCommand::GuiTimerCallback (now, msSinceTimerCreated);
}

void SimpleImageButton::mouseDown (const juce::MouseEvent& event)
{
    HandleMouseDown (event.mods.isRightButtonDown(), event.mods.isCommandDown());
}

void SimpleImageButton::mouseDrag (const juce::MouseEvent&) {}

// Sets only the look from where the mouse is, so that the release triggers nothing.
void SimpleImageButton::mouseUp (const juce::MouseEvent&) { setState (isMouseOver() ? buttonOver : buttonNormal); }
} // namespace Work
