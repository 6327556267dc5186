/*
 * Hosts the log component in a document window with a close button and ties MIDI state to the
 * window's visibility. Showing the window disables the dispatch manager and releases the log's
 * capture. Hiding it reverses both and ends any learning. The shown flag makes this happen only on
 * a real change, and Escape and the close button both go through Close.
 */
#include "midi/gui/MidiLogWindow.h"

#include "dialogs/gui/KeyboardHome.h"

namespace Work
{
MidiLogWindow::MidiLogWindow (const juce::String& title, MidiInputCallbackManager* inputCallbackManager,
                              const MidiWindowColours& colours) :
    juce::DocumentWindow (title, lightGreyColour, juce::DocumentWindow::closeButton, true),
    log (new MidiLogComponent (inputCallbackManager, colours))
{
    // The window owns the log and deletes it. Passing true lets the window resize to fit the
    // content.
    setContentOwned (log, true);
    setSize (400, 400);
    setBackgroundColour (colours.windowBackground);
}

MidiLogWindow::~MidiLogWindow()
{
    // Hiding first re-enables the dispatch manager and holds the capture before the content is
    // deleted.
    setVisible (false);
    clearContentComponent();
}

void MidiLogWindow::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible != shown)
    {
        if (shouldBeVisible)
        {
            // The manager disabled here is remembered, so hiding enables that same manager.
            heldDispatch = log->GetMidiGuiManager();

            if (heldDispatch != nullptr)
                heldDispatch->Disable();

            log->EnableCapture();
        }
        else
        {
            if (heldDispatch != nullptr)
                heldDispatch->Enable();

            heldDispatch = nullptr;
            log->DisableCapture();
            log->Reset();
        }

        shown = shouldBeVisible;
    }

    juce::DocumentWindow::setVisible (shouldBeVisible);
}

bool MidiLogWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        Close();

    return false;
}

void MidiLogWindow::closeButtonPressed() { Close(); }

void MidiLogWindow::Close()
{
    setVisible (false);
    KeyboardHome::Return();
}
} // namespace Work
