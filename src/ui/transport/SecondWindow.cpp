/*
 * Builds the reset confirmation window and its one-button content. It turns key presses, the close
 * button and clicks on the content into looper commands. The window owns the content, and the
 * content owns the reset button, so command registration passes from the window through the
 * content to that button. Every looper call first checks that the looper instance exists.
 */
#include "ui/transport/SecondWindow.h"

#include "core/GuiTimer.h"
#include "engine/audio/AudioDevice.h"
#include "engine/looper/TornavelLooper.h"
#include "ui/look/ColourScheme.h"
#include "ui/main/MainComponent.h"

namespace Work
{
DoubleCheckComponent::DoubleCheckComponent() :
    resetButton (std::make_unique<ResetLoopsButton> (juce::String(), false, true))
{
    // The button is a child of the content. The content listens to it so that framework clicks
    // reach buttonClicked.
    addAndMakeVisible (resetButton.get());
    resetButton->addListener (this);
}

DoubleCheckComponent::~DoubleCheckComponent() { resetButton->removeListener (this); }

void DoubleCheckComponent::Reset() { resetButton->setTopLeftPosition (0, 0); }

// The button is sized to cover the whole content.
void DoubleCheckComponent::resized() { resetButton->SetButtonSize (getWidth(), getHeight()); }

void DoubleCheckComponent::buttonClicked (juce::Button*)
{
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostResetLoops();
}

void DoubleCheckComponent::RegisterCommandClients (MidiCommands::MidiGuiManager*, GuiTimer* timer, AudioDevice* device)
{
    // A null timer or device is skipped, so the button can be registered with either one alone.
    // The MIDI manager is never used.
    if (timer != nullptr)
        timer->AddClient (resetButton.get());

    if (device != nullptr)
        device->AddPreAudioCallbackClient (resetButton.get());
}

void DoubleCheckComponent::UnregisterCommandClients (MidiCommands::MidiGuiManager*, GuiTimer* timer,
                                                     AudioDevice* device)
{
    if (timer != nullptr)
        timer->RemoveClient (resetButton.get());

    if (device != nullptr)
        device->RemovePreAudioCallbackClient (resetButton.get());
}

//==============================================================================
SecondWindow::SecondWindow (HeldKeys& keys) :
    juce::ResizableWindow (juce::String(), true), content (new DoubleCheckComponent()), heldKeys (keys)
{
    // The window takes ownership of content and deletes it. false stops the window from resizing
    // itself when the content changes size.
    setContentOwned (content, false);
}

SecondWindow::~SecondWindow() = default;

void SecondWindow::ResetAndShow()
{
    content->Reset();

    // With no main view, the window keeps its last position.
    if (auto* view = MainComponent::Instance)
        setCentrePosition (view->getScreenBounds().getCentre());

    setVisible (true);
    // true also asks for the keyboard focus, which keyPressed below depends on.
    toFront (true);
}

void SecondWindow::Hide()
{
    setVisible (false);

    // The focus goes back only to a main view that is on screen.
    if (auto* view = MainComponent::Instance; view != nullptr && view->isShowing())
        view->grabKeyboardFocus();
}

void SecondWindow::Cancel()
{
    // The undo is posted before the window hides.
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostUndo();

    Hide();
}

void SecondWindow::userTriedToCloseWindow() { Cancel(); }

void SecondWindow::paint (juce::Graphics& g) { g.fillAll (SchemeColour (ColourScheme::background)); }

bool SecondWindow::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    // Delete or Backspace confirms only when heldKeys.Press reports the code as a fresh press.
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
        Cancel();
    else if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && heldKeys.Press (code))
        if (auto* looper = TornavelLooper::GetInstance())
            looper->PostResetLoops();

    // The base result is returned even after a command was posted, so the key is still reported as
    // not handled.
    return juce::Component::keyPressed (key);
}

bool SecondWindow::keyStateChanged (bool)
{
    // Every change of key state goes to the shared record, so it can follow which keys are held.
    // false leaves the event to other components.
    heldKeys.KeyStateChanged();
    return false;
}

void SecondWindow::RegisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer, AudioDevice* device)
{
    content->RegisterCommandClients (manager, timer, device);
}

void SecondWindow::UnregisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer,
                                             AudioDevice* device)
{
    content->UnregisterCommandClients (manager, timer, device);
}
} // namespace Work
