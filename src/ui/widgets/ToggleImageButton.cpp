/*
 * Implements a toggle button whose images follow shownState from the command base, not the
 * button's own toggle state. RefreshFromCommand and the GUI tick switch between the flash look and
 * the plain look through SelectImages, which picks the on or off pair and, depending on mode, uses
 * the over image as the flash look. InstallImageSet stores a freshly rendered set and shows it at
 * once.
 */
#include "ui/widgets/ToggleImageButton.h"

namespace Work
{
ToggleImageButton::ToggleImageButton (const juce::String& displayName, bool isShareable, bool controlChangeFollowsValue,
                                      int imageMode) :
    juce::ImageButton (juce::String()),
    MidiCommands::ToggleCommand (displayName, isShareable, controlChangeFollowsValue), mode (imageMode)
{
    owner = this;
}

void ToggleImageButton::GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated)
{
    // The flash is ended before the base command's tick runs.
    if (lit && FlashIsOver (now, triggerTime))
    {
        SelectImages (false);
        lit = false;
    }

    ToggleCommand::GuiTimerCallback (now, msSinceTimerCreated);
}

void ToggleImageButton::RefreshFromCommand (const juce::Time& now)
{
    triggerTime = now;

    if (!lit)
    {
        SelectImages (true);
        lit = true;
    }
}

// Only queues a toggle request; the look changes when the state's owner writes the new state.
void ToggleImageButton::Click() { SetFromGui (toggle); }

void ToggleImageButton::SetButtonSize (int width, int height)
{
    setSize (width, height);
    CreateImages();
}

void ToggleImageButton::SelectImages (bool flash)
{
    if (shownState)
    {
        // Mode 2 suppresses the on flash: in mode 2 an on button keeps onNormalImage while lit,
        // though lit is still set.
        const bool flashLook = flash && mode != 2;
        InstallButtonImages (*this, flashLook ? onOverImage : onNormalImage, onOverImage, onOverImage);
    }
    else
    {
        // Mode 1 suppresses the off flash in the same way.
        const bool flashLook = flash && mode != 1;
        InstallButtonImages (*this, flashLook ? offOverImage : offNormalImage, offOverImage, offOverImage);
    }
}

void ToggleImageButton::InstallImageSet (const ToggleImageSet& images)
{
    offNormalImage = images.offNormal;
    offOverImage = images.offOver;
    onNormalImage = images.onNormal;
    onOverImage = images.onOver;
    // Shows the plain look. A running flash keeps its lit flag until the tick ends it.
    SelectImages (false);
}

void ToggleImageButton::mouseDown (const juce::MouseEvent& event)
{
    HandleMouseDown (event.mods.isRightButtonDown(), event.mods.isCommandDown());
}
} // namespace Work
