#pragma once

#include "ui/transport/TransportButtons.h"
#include "ui/widgets/HeldKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class AudioDevice;
class GuiTimer;

namespace MidiCommands
{
class MidiGuiManager;
}

/**
    The content of the reset confirmation window: one large reset button in the
    confirmation look. A press takes the button's command-object path (queued, then
    posted on the audio thread); a click that the framework reports to the listener
    posts the same command from the message thread.
*/
class DoubleCheckComponent : public juce::Component, public juce::Button::Listener
{
public:
    DoubleCheckComponent();
    ~DoubleCheckComponent() override;

    /** Back to the first state: the button at the top-left corner. */
    void Reset();

    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The button goes to the GUI timer and the pre-audio list only: no MIDI reaches
        it and it never learns. */
    void RegisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer, AudioDevice* device);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer, AudioDevice* device);

    ResetLoopsButton& GetResetButton() noexcept { return *resetButton; }

private:
    std::unique_ptr<ResetLoopsButton> resetButton;

    JUCE_DECLARE_NON_COPYABLE (DoubleCheckComponent)
};

/**
    The small top-level window that asks for a second reset press. Shown when the
    looper waits for the confirmation; hidden by the looper when the reset is done or
    cancelled, and by itself on close or Escape, which post an undo so that the
    waiting looper drops the request.

    Shown in front, it has the keyboard focus: a fresh press of Delete or Backspace
    confirms as it does in the main view, while the repeats of the Delete that opened
    the window do not (the main view's held keys are shared with it). Hiding gives
    the focus back to the main view.

    Owned by the main view. Message thread only.
*/
class SecondWindow : public juce::ResizableWindow
{
public:
    /** heldKeys is the main view's record of held keys; it must outlive the window. */
    explicit SecondWindow (HeldKeys& heldKeys);
    ~SecondWindow() override;

    /** Resets the content, centres the window on the main view and shows it in front. */
    void ResetAndShow();

    /** Hides the window and gives the keyboard focus back to the main view. */
    void Hide();

    void userTriedToCloseWindow() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    void RegisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer, AudioDevice* device);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer, AudioDevice* device);

    DoubleCheckComponent& GetContent() noexcept { return *content; }

private:
    void Cancel();

    DoubleCheckComponent* content;
    HeldKeys& heldKeys;

    JUCE_DECLARE_NON_COPYABLE (SecondWindow)
};
} // namespace Work
