/*
 * Shows a type box and a number box whose item IDs are whole MIDI keys; changing the type refills
 * the numbers. The confirm button copies the selected key into chosenKey and ends the enclosing
 * DialogWindow's modal state. The caller reads the key with GetChosenKey once the dialog is over.
 */
#include "midi/gui/AddMidiFilterComponent.h"

#include "midi/MidiKey.h"
#include "midi/gui/MidiWindowTexts.h"

namespace Work
{
AddMidiFilterComponent::AddMidiFilterComponent (const MidiWindowColours& coloursToUse) : colours (coloursToUse)
{
    setSize (500, 120);

    confirmButton.setButtonText (MidiWindowTexts::ConfirmFilterButton());
    confirmButton.setColour (juce::TextButton::buttonColourId, colours.button);
    confirmButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    confirmButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    confirmButton.addListener (this);
    confirmButton.setBounds ((int) (0.05 * getWidth()), 80, (int) (0.9 * getWidth()), 22);
    addAndMakeVisible (confirmButton);

    addAndMakeVisible (typeBox);
    typeBox.addItem (MidiWindowTexts::ControlChangeType(), controlChangeId);
    typeBox.addItem (MidiWindowTexts::ProgramChangeType(), programChangeId);
    typeBox.addItem (MidiWindowTexts::NoteType(), noteId);
    // The listener is added only afterwards, so this notification reaches no one; the number box
    // is filled explicitly at the end of the constructor.
    typeBox.setSelectedId (controlChangeId, juce::sendNotification);
    typeBox.setBounds (20, 35, 250, 25);
    typeBox.addListener (this);

    addAndMakeVisible (numberBox);
    numberBox.setBounds (300, 35, 180, 25);
    numberBox.addListener (this);

    FillNumberComboBox();
}

AddMidiFilterComponent::~AddMidiFilterComponent()
{
    typeBox.removeListener (this);
    numberBox.removeListener (this);
}

uint32_t AddMidiFilterComponent::StatusTypeOf (int typeId) noexcept
{
    switch (typeId)
    {
        case controlChangeId:
            return MidiCommands::controlChangeType;
        case programChangeId:
            return MidiCommands::programChangeType;
        case noteId:
            return MidiCommands::noteOnType;
        default:
            return 0;
    }
}

void AddMidiFilterComponent::FillNumberComboBox()
{
    numberBox.clear (juce::dontSendNotification);

    const int typeId = typeBox.getSelectedId();
    const auto statusType = StatusTypeOf (typeId);

    for (uint32_t n = 0; n < 128; ++n)
    {
        // Same layout as GetKeyForMask produces: control change number 7 gives 0xB00700, with the
        // value byte left 0.
        const auto key = (statusType << 16) + (n << 8);

        if (key != 0)
            numberBox.addItem (MidiCommands::DescribeKey (key, false), (int) key);
    }

    numberBox.setSelectedItemIndex (0, juce::sendNotification);
    // Remembering the filled type lets comboBoxChanged skip refilling when the same type is picked
    // again.
    shownType = typeId;
}

void AddMidiFilterComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &typeBox && typeBox.getSelectedId() != shownType)
        FillNumberComboBox();
}

void AddMidiFilterComponent::buttonClicked (juce::Button* button)
{
    if (button != &confirmButton)
        return;

    // getSelectedId is 0 when nothing is selected; jmax keeps a negative ID from turning into a
    // large unsigned key.
    chosenKey = (uint32_t) juce::jmax (0, numberBox.getSelectedId());

    // Without an enclosing dialog the key is still stored, but nothing closes.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

void AddMidiFilterComponent::paint (juce::Graphics& g) { g.fillAll (colours.background); }
} // namespace Work
