#pragma once

#include "midi/MidiGuiManager.h"
#include "midi/MidiInputCallbackManager.h"
#include "midi/gui/MidiLogCapture.h"
#include "midi/gui/MidiWindowColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    The content of the MIDI log window: shows the MIDI messages arriving at the open
    inputs, one line each, and is the front end of MIDI learn.

    The MIDI input thread only captures (see MidiLogCapture). A timer of the log's own
    empties the capture ring every 10 ms on the message thread: it writes at most one
    message per tick into the log and, when a learn target is current, offers that
    message's key to the dispatch manager's try-assign operation of the target's kind.
    The rest of the ring is thrown away, so a burst of messages is logged and learnt
    from its oldest message only.

    Learn targets are handed over as pending targets (Set...LearnTarget) and taken
    over by the next tick, one per tick; at most one target is current. A learnt key
    ends learning; a refused one shows the error in a message box and keeps the
    target for the next message.

    The log also owns a copy of the dispatch manager's ignore list as its filter list,
    edits it with the MIDI filter editor and hands it back to the manager.

    Capture starts held out; the window releases the hold while it is shown and the
    capture button adds a hold of its own while paused. The component attaches to
    the MIDI inputs as the last step of its construction and detaches as the first
    step of its destruction.
*/
class MidiLogComponent : public juce::Component,
                         public MidiInputCallbackManager::MidiInputCallbackItem,
                         public juce::Timer,
                         public juce::Button::Listener
{
public:
    static constexpr int tickIntervalMs = 10;
    static constexpr int maxLines = 28;

    MidiLogComponent (MidiInputCallbackManager* inputCallbackManager, const MidiWindowColours& colours);
    ~MidiLogComponent() override;

    /** Uses this dispatch manager for learning and takes a copy of its ignore list as
        the filter list. Called once, before the window is first shown. */
    void SetMidiGuiManager (MidiCommands::MidiGuiManager* manager);
    MidiCommands::MidiGuiManager* GetMidiGuiManager() const noexcept { return manager; }

    void SetCommandLearnTarget (MidiCommands::CommandListener* target);
    void SetControlChangeLearnTarget (MidiCommands::ControlChangeListener* target);
    void SetToggleLearnTarget (MidiCommands::ToggleListener* target);

    void SetStatus (const juce::String& text, bool highlighted);

    /** Ends all learning and empties the status. */
    void Reset();

    /** Adds text at the end of the log, removing the oldest line first when the log
        already holds its most lines. */
    void AppendLine (const juce::String& text);

    /** The window's switch for the capture: released while shown, held while hidden. */
    void EnableCapture() { capture.Enable(); }
    void DisableCapture() { capture.Disable(); }

    /** MIDI input thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** One tick of the log's own timer. */
    void timerCallback() override;

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool IsCapturePaused() const noexcept { return capturePaused; }
    const juce::Array<int>& GetFilterList() const noexcept { return capture.GetFilterList(); }
    bool IsLearning() const noexcept;
    bool IsStatusHighlighted() const noexcept { return statusHighlighted; }
    juce::String GetLogText() const { return logView->getText(); }
    juce::String GetStatusText() const { return statusLabel->getText(); }
    juce::TextEditor& GetLogView() noexcept { return *logView; }
    juce::TextButton& GetCaptureButton() noexcept { return captureButton; }
    juce::TextButton& GetFilterButton() noexcept { return filterButton; }

private:
    void TakeOverPendingTarget();
    void OfferToLearnTarget (MidiCommands::MidiKey key);
    void ShowLearnPrompt (const MidiCommands::MidiGuiListener& target);
    void ToggleCapturePause();
    void EditFilterList();
    void UpdateFilterButtonColour();
    static juce::String DescribeLine (const MidiCommand& command);

    MidiLogCapture capture;
    std::unique_ptr<juce::TextEditor> logView;
    std::unique_ptr<juce::Label> statusLabel;
    juce::Array<int> lineLengths;
    MidiCommands::CommandListener* pendingCommandTarget = nullptr;
    MidiCommands::ControlChangeListener* pendingControlChangeTarget = nullptr;
    MidiCommands::ToggleListener* pendingToggleTarget = nullptr;
    bool capturePaused = false;
    juce::TextButton captureButton, filterButton;
    const MidiWindowColours colours;
    MidiCommands::CommandListener* currentCommandTarget = nullptr;
    MidiCommands::ControlChangeListener* currentControlChangeTarget = nullptr;
    MidiCommands::ToggleListener* currentToggleTarget = nullptr;
    MidiCommands::MidiGuiManager* manager = nullptr;
    bool statusHighlighted = false;

    /** True while a learn error is shown: its modal loop keeps the timer running. */
    bool showingLearnError = false;

    JUCE_DECLARE_NON_COPYABLE (MidiLogComponent)
};
} // namespace Work
