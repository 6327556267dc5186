#pragma once

#include "midi/gui/MidiWindowColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    Edits a copy of the list of ignored MIDI messages: a one-column table of the
    listed keys (status type and number, no value), an add button that opens the
    AddMidiFilterComponent dialog, and a remove menu on a right click or command
    click. The list keeps the order of adding and holds each key once: adding a key
    that is already listed changes nothing and says so in a message box. Its owner
    shows it in a modal dialog and reads GetList afterwards, however the dialog was
    closed. Message thread only.
*/
class MidiFilterComponent : public juce::Component, public juce::TableListBoxModel, public juce::Button::Listener
{
public:
    MidiFilterComponent (const juce::Array<int>& list, const MidiWindowColours& colours);
    ~MidiFilterComponent() override;

    const juce::Array<int>& GetList() const noexcept { return list; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked (int, int, const juce::MouseEvent&) override {}
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The click on a row: a right click or command click offers to remove its entry. */
    void HandleCellClick (int row, const juce::ModifierKeys& mods);

    /** Opens the add dialog and appends the key it chose, if any and not listed yet. */
    void AddEntry();

    /** The text a row shows. */
    juce::String GetRowText (int row) const;

    juce::TableListBox& GetTable() noexcept { return *table; }
    juce::TextButton& GetAddButton() noexcept { return addButton; }

private:
    std::unique_ptr<juce::TableListBox> table;
    const MidiWindowColours colours;
    juce::Array<int> list;
    juce::TextButton addButton;
    juce::Label hintLabel;

    JUCE_DECLARE_NON_COPYABLE (MidiFilterComponent)
};
} // namespace Work
