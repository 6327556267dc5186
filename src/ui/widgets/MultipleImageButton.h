#pragma once

#include "midi/SimpleCommand.h"
#include "ui/look/ButtonImages.h"

namespace Work
{
/**
    A command button with two images: the normal one, and a highlight image that
    serves as hover, pressed and flash look. Presses and the 181 ms flash work as
    in SimpleImageButton. The subclass renders both images in CreateImages (and
    again when its own state changes), installs them as normal, highlight,
    highlight, and supplies ResetToDefault and Execute.
*/
class MultipleImageButton : public juce::ImageButton, public MidiCommands::SimpleCommand
{
public:
    MultipleImageButton (const juce::String& displayName, bool isShareable);

    /** Message thread: queues a press with the current time, as a mouse press does. */
    virtual void TriggerNow();

    /** Sets the size and renders the images anew. */
    virtual void SetButtonSize (int width, int height);

    void RefreshFromCommand (const juce::Time& now) override;
    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

    virtual void CreateImages() = 0;

    void mouseDown (const juce::MouseEvent& event) override;

    bool IsLit() const noexcept { return lit; }

protected:
    juce::Image normalImage, highlightImage;
    juce::Time triggerTime;
    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipleImageButton)
};
} // namespace Work
