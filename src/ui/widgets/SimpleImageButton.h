#pragma once

#include "midi/SimpleCommand.h"
#include "ui/look/ButtonImages.h"

namespace Work
{
/**
    A momentary command button drawn from images rendered in advance.

    A press does not act directly: the mouse-down (or a learnt MIDI message) queues
    a press in the command object, whose pre-audio callback runs Execute once per
    audio block on the audio thread. The first GUI tick afterwards flashes the
    button for 181 ms from the latest execution. Execute must not touch the images
    or any other message-thread field.

    A subclass renders its three images at the current width in CreateImages and
    installs them as normal, over and pressed image (the flash image as pressed).
*/
class SimpleImageButton : public juce::ImageButton, public MidiCommands::SimpleCommand
{
public:
    SimpleImageButton (const juce::String& displayName, bool isShareable);

    /** Message thread: queues a press with the current time, as a mouse press does. */
    virtual void TriggerNow();

    /** Sets the size and renders the images anew. */
    virtual void SetButtonSize (int width, int height);

    /** Starts the flash, or renews it while it runs. */
    void RefreshFromCommand (const juce::Time& now) override;

    /** Ends the flash when due, then lets the command object report executions. */
    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

    virtual void CreateImages() = 0;

    void ResetToDefault() override {}

    /** A plain press fires at once; right or command clicks are learn clicks. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** The press has already been queued: the release and drags only update the look,
        so that the framework never reports a mouse press as a click as well (the
        button takes the keyboard focus on the press, which the framework would
        otherwise take for a held button). */
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    bool IsLit() const noexcept { return lit; }

protected:
    juce::Image normalImage, overImage, flashImage;
    juce::Time triggerTime;
    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleImageButton)
};
} // namespace Work
