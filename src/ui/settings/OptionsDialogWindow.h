#pragma once

#include "ui/settings/OptionsComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    The window of the options dialog: resizable, but never smaller than its content
    needs. The need is taken afresh at every resize, because a change of device type
    in the dialog changes the audio tab's rows. The content is not owned.

    Message thread only: it is made, resized and closed there, and runs modally
    (its close button only hides it, which ends the modal loop of its owner).
*/
class OptionsDialogWindow : public juce::DialogWindow
{
public:
    OptionsDialogWindow (OptionsComponent& options, const juce::String& title, juce::Colour background,
                         juce::Component* centreAround);
    ~OptionsDialogWindow() override;

    void closeButtonPressed() override;
    void resized() override;

private:
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        Constrainer (juce::ResizableWindow& window, OptionsComponent& options);
        void UpdateMinimum();
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override;

    private:
        juce::ResizableWindow& window;
        OptionsComponent& options;
    };

    Constrainer constrainer;
    bool enforcing = false;

    JUCE_DECLARE_NON_COPYABLE (OptionsDialogWindow)
};
} // namespace Work
