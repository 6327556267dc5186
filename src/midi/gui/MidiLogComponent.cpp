/*
 * Runs the MIDI log window's content. The MIDI input thread hands each message to the capture, and
 * the component's own timer drains the capture on the message thread, appending one line per tick
 * and offering that message's key to the current learn target. Learn targets move from the pending
 * fields to the current ones in TakeOverPendingTarget. OfferToLearnTarget calls the manager's
 * try-assign of the target's kind and either ends learning or shows the error in a modal box. The
 * text editor keeps at most maxLines entries, whose lengths lineLengths records. The buttons pause
 * capture by adding a hold of their own, or open the filter editor, whose result goes to the
 * capture and back to the manager.
 */
#include "midi/gui/MidiLogComponent.h"

#include "core/NowMs.h"
#include "dialogs/Dialogs.h"
#include "dialogs/gui/ModalRunner.h"
#include "midi/gui/MidiFilterComponent.h"
#include "midi/gui/MidiWindowTexts.h"

#include <cstdio>
#include <utility>

namespace Work
{
namespace
{
// Sets a button's text and fill colour, with white text in both toggle states. Both the capture
// button and the filter button use it.
void StyleButton (juce::TextButton& button, const juce::String& text, juce::Colour colour)
{
    button.setButtonText (text);
    button.setColour (juce::TextButton::buttonColourId, colour);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}
} // namespace

MidiLogComponent::MidiLogComponent (MidiInputCallbackManager* inputCallbackManager,
                                    const MidiWindowColours& coloursToUse) :
    MidiInputCallbackItem (inputCallbackManager),
    colours (coloursToUse)
{
    logView = std::make_unique<juce::TextEditor>();
    logView->setMultiLine (true, true);
    logView->setReadOnly (true);
    logView->setScrollbarsShown (true);
    logView->setCaretVisible (false);
    logView->setEscapeAndReturnKeysConsumed (false); // Escape closes the window

    // Inserted text keeps the colour it was inserted with, and the log may be built
    // under another look and feel than the one it is later drawn with: its own
    // colours keep every line readable.
    logView->setColour (juce::TextEditor::backgroundColourId, colours.background);
    logView->setColour (juce::TextEditor::textColourId, lightGreyColour);
    logView->setColour (juce::TextEditor::outlineColourId, colours.button);
    addAndMakeVisible (*logView);

    // The label must exist before SetStatus, which writes to it.
    statusLabel = std::make_unique<juce::Label>();
    statusLabel->setFont (juce::Font (14.0f, juce::Font::plain));
    statusLabel->setJustificationType (juce::Justification::centredLeft);
    statusLabel->setEditable (false);
    addAndMakeVisible (*statusLabel);
    SetStatus ({}, false);

    // setSize calls resized, which reaches logView and statusLabel, so both are created by this
    // point.
    setSize (400, 400);
    // The introduction becomes the first entry of lineLengths, so it is the first text removed
    // once the log reaches maxLines entries.
    AppendLine (MidiWindowTexts::LogIntroduction() + "\n");

    StyleButton (captureButton, MidiWindowTexts::CaptureButtonCapturing(), colours.button);
    captureButton.addListener (this);
    addAndMakeVisible (captureButton);

    StyleButton (filterButton, MidiWindowTexts::FilterButton(), colours.button);
    filterButton.addListener (this);
    addAndMakeVisible (filterButton);
    // The filter list is still empty here, so the button gets the plain colour until
    // SetMidiGuiManager copies the manager's list.
    UpdateFilterButtonColour();

    startTimer (tickIntervalMs);
    // Attaching comes last, so no MIDI callback reaches a partly built object; capture still drops
    // messages until the window releases its hold.
    AttachToManager();
}

MidiLogComponent::~MidiLogComponent()
{
    // Detaching first stops the MIDI callbacks before the members they use are destroyed.
    DetachFromManager();
    stopTimer();
}

void MidiLogComponent::SetMidiGuiManager (MidiCommands::MidiGuiManager* managerToUse)
{
    manager = managerToUse;
    // Without a manager the filter list is emptied. SetFilterList holds capture out while it swaps
    // the list.
    capture.SetFilterList (manager != nullptr ? manager->GetIgnoreList() : juce::Array<int>());
    UpdateFilterButtonColour();
}

//==============================================================================
void MidiLogComponent::SetCommandLearnTarget (MidiCommands::CommandListener* target) { pendingCommandTarget = target; }

void MidiLogComponent::SetControlChangeLearnTarget (MidiCommands::ControlChangeListener* target)
{
    pendingControlChangeTarget = target;
}

void MidiLogComponent::SetToggleLearnTarget (MidiCommands::ToggleListener* target) { pendingToggleTarget = target; }

bool MidiLogComponent::IsLearning() const noexcept
{
    // Only current targets count; a pending target starts learning once a tick has taken it over.
    return currentCommandTarget != nullptr || currentControlChangeTarget != nullptr || currentToggleTarget != nullptr;
}

void MidiLogComponent::SetStatus (const juce::String& text, bool highlighted)
{
    // The flag is recorded for IsStatusHighlighted. A highlighted status uses the window
    // background with white text; a plain one uses a fixed dark colour with light grey text.
    statusHighlighted = highlighted;
    statusLabel->setText (text, juce::dontSendNotification);
    statusLabel->setColour (juce::Label::backgroundColourId,
                            highlighted ? colours.windowBackground : juce::Colour (0xFF1A0001));
    statusLabel->setColour (juce::Label::textColourId, highlighted ? juce::Colours::white : lightGreyColour);
}

void MidiLogComponent::Reset()
{
    // Pending targets are cleared as well, so a target handed over just before hiding is never
    // taken over later.
    pendingCommandTarget = nullptr;
    pendingControlChangeTarget = nullptr;
    pendingToggleTarget = nullptr;
    currentCommandTarget = nullptr;
    currentControlChangeTarget = nullptr;
    currentToggleTarget = nullptr;
    SetStatus ({}, false);
}

void MidiLogComponent::AppendLine (const juce::String& text)
{
    // Once maxLines entries are held, the oldest entry's characters, counted from position 0, are
    // selected and cut. The editor is made writable only for the cut. Example: with 28 lengths
    // stored and 40 as the first, characters 0 to 40 go before the new text is added.
    if (lineLengths.size() >= maxLines)
    {
        logView->setHighlightedRegion ({ 0, juce::jmax (0, lineLengths.getFirst()) });
        logView->setReadOnly (false);
        logView->cut();
        logView->setReadOnly (true);
        lineLengths.remove (0);
    }

    // Moving the caret before inserting puts the text at the end, and moving it again afterwards
    // leaves the caret after the new text.
    logView->moveCaretToEnd();
    logView->insertTextAtCaret (text);
    logView->moveCaretToEnd();
    lineLengths.add (text.length());
}

//==============================================================================
void MidiLogComponent::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // Runs on the MIDI input thread and only calls Capture, which takes no lock; NowMs is turned
    // into seconds.
    capture.Capture (message.getRawData(), message.getRawDataSize(), (double) NowMs() * 0.001);
}

void MidiLogComponent::timerCallback()
{
    // The error box's modal loop keeps firing this timer, and returning here keeps another message
    // from being offered and another box from opening.
    if (showingLearnError)
        return;

    // The pending target is taken over before the message is read, so a message from the same tick
    // is offered to the new target.
    TakeOverPendingTarget();

    const auto* record = capture.TakeOldest();

    if (record == nullptr)
        return;

    // The record is copied because its pointer stays valid only until the next take from the ring,
    // which DiscardAll makes.
    const auto command = *record;
    const auto line = DescribeLine (command);
    // OfferToLearnTarget may run a modal message box, during which this component can be deleted;
    // the SafePointer shows whether it still exists.
    juce::Component::SafePointer<MidiLogComponent> self (this); // a refused key shows a modal box

    // The key is read from all 3 bytes; bytes past a shorter message are 0 in the record.
    OfferToLearnTarget (MidiCommands::GetKeyOfMessage (command.data, 3));

    if (self == nullptr)
        return;

    AppendLine (line);
    // Everything else captured since the last tick is discarded, so each 10 ms tick logs at most
    // one message: the oldest.
    capture.DiscardAll();
}

// Takes over at most one pending target per tick, checking command, then control change, then
// toggle. std::exchange empties the pending slot as it moves the pointer, and the other current
// targets are cleared so only one is current. Any other pending targets wait for later ticks.
void MidiLogComponent::TakeOverPendingTarget()
{
    if (pendingCommandTarget != nullptr)
    {
        currentCommandTarget = std::exchange (pendingCommandTarget, nullptr);
        currentControlChangeTarget = nullptr;
        currentToggleTarget = nullptr;
        ShowLearnPrompt (*currentCommandTarget);
    }
    else if (pendingControlChangeTarget != nullptr)
    {
        currentControlChangeTarget = std::exchange (pendingControlChangeTarget, nullptr);
        currentCommandTarget = nullptr;
        currentToggleTarget = nullptr;
        ShowLearnPrompt (*currentControlChangeTarget);
    }
    else if (pendingToggleTarget != nullptr)
    {
        currentToggleTarget = std::exchange (pendingToggleTarget, nullptr);
        currentCommandTarget = nullptr;
        currentControlChangeTarget = nullptr;
        ShowLearnPrompt (*currentToggleTarget);
    }
}

void MidiLogComponent::ShowLearnPrompt (const MidiCommands::MidiGuiListener& target)
{
    SetStatus (MidiWindowTexts::LearnPromptOpening() + target.GetDisplayName() + MidiWindowTexts::LearnPromptClosing(),
               true);
}

// Does nothing without a manager or a current target. It checks the kinds in the same order as
// TakeOverPendingTarget. isCommand also decides whether the success text describes the key with
// its value.
void MidiLogComponent::OfferToLearnTarget (MidiCommands::MidiKey key)
{
    if (manager == nullptr || !IsLearning())
        return;

    juce::String error;
    const MidiCommands::MidiGuiListener* target = nullptr;
    const bool isCommand = currentCommandTarget != nullptr;

    if (isCommand)
    {
        target = currentCommandTarget;
        error = manager->TryAssignCommandKey ((int) key, currentCommandTarget);
    }
    else if (currentControlChangeTarget != nullptr)
    {
        target = currentControlChangeTarget;
        error = manager->TryAssignControlChangeKey ((int) key, currentControlChangeTarget);
    }
    else
    {
        target = currentToggleTarget;
        error = manager->TryAssignToggleKey ((int) key, currentToggleTarget);
    }

    // An empty error string means the manager accepted the key; learning then ends and the status
    // is no longer highlighted.
    if (error.isEmpty())
    {
        SetStatus (MidiWindowTexts::LearnSuccessOpening() + MidiCommands::DescribeKey (key, isCommand) +
                       MidiWindowTexts::LearnSuccessMiddle() + target->GetDisplayName() +
                       MidiWindowTexts::LearnSuccessClosing(),
                   false);
        currentCommandTarget = nullptr;
        currentControlChangeTarget = nullptr;
        currentToggleTarget = nullptr;
        return;
    }

    // On refusal the current target stays, so the next message is offered to it as well. The flag
    // pauses the timer's work while the box is open, and it is reset only if this component
    // survived the box.
    juce::Component::SafePointer<MidiLogComponent> self (this);
    showingLearnError = true;
    Dialogs::Message (error);

    if (self != nullptr)
        showingLearnError = false;
}

juce::String MidiLogComponent::DescribeLine (const MidiCommand& command)
{
    char time[32];
    // %.9g prints up to 9 significant digits; for example, 1234.5678 seconds prints as 1234.5678.
    std::snprintf (time, sizeof (time), "%.9g", command.timeStamp);

    auto line = MidiWindowTexts::LogLineOpening() + juce::String (time) + ") \t";
    // Passes all three bytes of the record, including zero bytes past the message's length.
    MidiCommands::DescribeMessage (line, command.data, 3, true);
    return line + "\n";
}

//==============================================================================
void MidiLogComponent::buttonClicked (juce::Button* button)
{
    if (button == &captureButton)
        ToggleCapturePause();
    else if (button == &filterButton)
        EditFilterList();
}

void MidiLogComponent::ToggleCapturePause()
{
    // Pausing adds a hold on top of the window's, so resuming releases only the button's hold.
    // Capture runs again only if the window's hold is released too. While paused, the button shows
    // the attention colour.
    capturePaused = !capturePaused;

    if (capturePaused)
    {
        capture.Disable();
        captureButton.setButtonText (MidiWindowTexts::CaptureButtonPaused());
        captureButton.setColour (juce::TextButton::buttonColourId, attentionColour);
    }
    else
    {
        capture.Enable();
        captureButton.setButtonText (MidiWindowTexts::CaptureButtonCapturing());
        captureButton.setColour (juce::TextButton::buttonColourId, colours.button);
    }
}

void MidiLogComponent::EditFilterList()
{
    // The hold keeps capture out for the whole dialog and ends when the function returns.
    CallbackDisabler::ScopedDisable holdCapture (capture);

    // The editor works on a copy. Its list is taken however the dialog was closed, stored in the
    // capture, shown by the button colour and given back to the manager.
    MidiFilterComponent editor (capture.GetFilterList(), colours);
    ModalRunner::GetInstance().RunDialog (editor, MidiWindowTexts::FilterDialogTitle(), colours.windowBackground, this);

    capture.SetFilterList (editor.GetList());
    UpdateFilterButtonColour();

    if (manager != nullptr)
        manager->SetIgnoreList (capture.GetFilterList());
}

void MidiLogComponent::UpdateFilterButtonColour()
{
    // The filter button shows the attention colour while any key is filtered.
    filterButton.setColour (juce::TextButton::buttonColourId,
                            capture.GetFilterList().isEmpty() ? colours.button : attentionColour);
}

//==============================================================================
void MidiLogComponent::paint (juce::Graphics& g) { g.fillAll (colours.background); }

void MidiLogComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // Fixed pixel layout. Example: at 400 x 400 the log view is at (8, 88) with a size of 384 x
    // 263, the status is at y 30, and the two 184-wide buttons sit at x 8 and x 208, y 360.
    logView->setBounds (8, 88, w - 16, h - 137);
    statusLabel->setBounds (8, 30, w - 16, 24);
    captureButton.setBounds (8, h - 40, (w - 32) / 2, 22);
    filterButton.setBounds (w / 2 + 8, h - 40, (w - 32) / 2, 22);
}
} // namespace Work
