#pragma once

#include "midi/ToggleCommand.h"
#include "ui/look/ButtonImages.h"

namespace Work
{
/** The four images of a toggle button. */
struct ToggleImageSet
{
    juce::Image offNormal, offOver, onNormal, onOver;
};

/**
    A two-state button drawn from four images rendered in advance.

    The button never sets its own state. A press only queues a request (off, on or
    toggle) that the command object hands to Execute on the audio thread; whoever
    owns the state in the system writes the command object's state on the message
    thread, and the next GUI tick shows it and flashes for 181 ms. A press whose
    request changes nothing therefore changes nothing on screen.

    Image mode: 0 both states flash; 1 the off state never shows its flash look;
    2 the on state never does. A subclass renders off-normal, off-over, on-normal
    and on-over in CreateImages and ends with SelectImages (false).
*/
class ToggleImageButton : public juce::ImageButton, public MidiCommands::ToggleCommand
{
public:
    ToggleImageButton (const juce::String& displayName, bool isShareable, bool controlChangeFollowsValue, int mode);

    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

    /** Starts the flash with the new shown state, or renews it while it runs. */
    void RefreshFromCommand (const juce::Time& now) override;

    /** Message thread: queues a toggle request with the current time. */
    virtual void Click();

    /** Sets the size and renders the images anew. */
    virtual void SetButtonSize (int width, int height);

    virtual void CreateImages() = 0;

    /** Installs the image set of the shown state, with its flash look when asked. */
    void SelectImages (bool flash);

    /** A plain press requests a toggle at once; right or command clicks are learn clicks. */
    void mouseDown (const juce::MouseEvent& event) override;

    bool IsLit() const noexcept { return lit; }
    int GetMode() const noexcept { return mode; }

protected:
    /** Stores the four images (as a subclass's CreateImages renders them) and shows
        the set of the shown state. */
    void InstallImageSet (const ToggleImageSet& images);

    juce::Image offNormalImage, offOverImage, onNormalImage, onOverImage;
    juce::Time triggerTime;
    bool lit = false;
    const int mode;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageButton)
};
} // namespace Work
