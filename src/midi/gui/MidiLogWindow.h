#pragma once

#include "midi/gui/MidiLogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    The top-level window of the MIDI log. Showing it holds MIDI dispatch out (the
    dispatch manager then reports each message to its notice client instead) and
    starts the log's capture; hiding it lets dispatch run again, stops the capture
    and ends any learning. Both are counted holds, so a paused capture stays paused
    across hiding and showing.

    The window is hidden by its close button and by Escape, which give the keyboard
    back to the home (KeyboardHome). Deleting it while it is
    shown hides it first, so dispatch never stays held out after the window is gone.
    The dispatch manager must outlive the window. Message thread only.
*/
class MidiLogWindow : public juce::DocumentWindow
{
public:
    MidiLogWindow (const juce::String& title, MidiInputCallbackManager* inputCallbackManager,
                   const MidiWindowColours& colours);
    ~MidiLogWindow() override;

    void setVisible (bool shouldBeVisible) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    bool IsShown() const noexcept { return shown; }
    MidiLogComponent& GetLogComponent() noexcept { return *log; }

private:
    void Close();

    MidiLogComponent* log;
    bool shown = false;

    /** The dispatch manager held out while shown (the one set when the window was shown). */
    MidiCommands::MidiGuiManager* heldDispatch = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiLogWindow)
};
} // namespace Work
