#pragma once

#include "midi/gui/MidiWindowColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Work
{
/**
    Builds one entry of the ignore list from a message type (control change, program
    change or note) and a number 0 to 127. Each item of the number box has the whole
    key as its ID. The confirm button stores the selected key as the chosen key and
    ends the enclosing dialog; closing the dialog otherwise leaves the chosen key 0.
    Message thread only.
*/
class AddMidiFilterComponent : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    enum TypeId
    {
        controlChangeId = 1,
        programChangeId = 2,
        noteId = 3
    };

    explicit AddMidiFilterComponent (const MidiWindowColours& colours);
    ~AddMidiFilterComponent() override;

    /** The status type of a type ID (0 for an unknown one). */
    static uint32_t StatusTypeOf (int typeId) noexcept;

    /** Fills the number box with the 128 keys of the selected type and selects the first. */
    void FillNumberComboBox();

    /** The confirmed key, or 0 when nothing was confirmed. */
    uint32_t GetChosenKey() const noexcept { return chosenKey; }

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void paint (juce::Graphics& g) override;

    juce::ComboBox& GetTypeBox() noexcept { return typeBox; }
    juce::ComboBox& GetNumberBox() noexcept { return numberBox; }
    juce::TextButton& GetConfirmButton() noexcept { return confirmButton; }

private:
    const MidiWindowColours colours;
    juce::ComboBox typeBox;
    juce::ComboBox numberBox;
    juce::TextButton confirmButton;
    int shownType = 0;
    uint32_t chosenKey = 0;

    JUCE_DECLARE_NON_COPYABLE (AddMidiFilterComponent)
};
} // namespace Work
