/*
 * Hosts the options content in a resizable dialog window that never shrinks below what the content
 * needs. The window's constrainer recomputes its minimum size from the content at every bounds
 * check. resized() recomputes that minimum too and calls KeepMinimumSize, guarded by the enforcing
 * flag. The content is shown but not owned, so the destructor detaches it.
 */
#include "ui/settings/OptionsDialogWindow.h"

#include "ui/window/KeepMinimumSize.h"

namespace Work
{
OptionsDialogWindow::Constrainer::Constrainer (juce::ResizableWindow& windowToConstrain, OptionsComponent& content) :
    window (windowToConstrain), options (content)
{
}

void OptionsDialogWindow::Constrainer::UpdateMinimum()
{
    // The frame is the difference between the window's size and the content's. For example, a
    // 720x710 window around 700x670 content gives a frame of 20x40, so the minimum is 580 wide by
    // the content's minimum height plus 40.
    const int frameWidth = window.getWidth() - options.getWidth();
    const int frameHeight = window.getHeight() - options.getHeight();
    setMinimumSize (OptionsComponent::minimumWidth + frameWidth, options.GetMinimumHeight() + frameHeight);
}

void OptionsDialogWindow::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                    const juce::Rectangle<int>& limits, bool top, bool left,
                                                    bool bottom, bool right)
{
    // The minimum is taken afresh on every check, because the audio tab's needed height follows
    // the device type it shows.
    UpdateMinimum();
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
}

OptionsDialogWindow::OptionsDialogWindow (OptionsComponent& options, const juce::String& title, juce::Colour background,
                                          juce::Component* centreAround) :
    juce::DialogWindow (title, background, true, true),
    constrainer (*this, options)
{
    setUsingNativeTitleBar (true);
    // True sizes the window to fit the content, so the centring below uses the content's size.
    setContentNonOwned (&options, true);
    centreAroundComponent (centreAround, getWidth(), getHeight());
    setResizable (true, true);
    setConstrainer (&constrainer);
    // Runs the starting bounds through the constrainer now installed, so a start smaller than the
    // minimum grows to it.
    setBoundsConstrained (getBounds());
}

OptionsDialogWindow::~OptionsDialogWindow()
{
    // The constrainer is detached before it is destroyed as a member. The content is detached so
    // the window does not keep a component it does not own.
    setConstrainer (nullptr);
    clearContentComponent();
}

// Hiding, not deleting, leaves the window's lifetime to its owner.
void OptionsDialogWindow::closeButtonPressed() { setVisible (false); }

void OptionsDialogWindow::resized()
{
    juce::DialogWindow::resized();

    // The enforcing flag is passed by reference to KeepMinimumSize below. A resize that arrives
    // while it is set returns here at once instead of starting a nested enforcement. A resize with
    // no content returns too.
    if (enforcing || getContentComponent() == nullptr)
        return;

    constrainer.UpdateMinimum();
    KeepMinimumSize (*this, enforcing);
}
} // namespace Work
