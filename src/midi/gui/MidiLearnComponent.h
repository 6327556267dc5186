#pragma once

#include "midi/MidiGuiManager.h"
#include "midi/gui/MidiWindowColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    A read-only overview of MIDI learn: one row per listener registered with the
    dispatch manager (command listeners, then control-change listeners, then toggle
    listeners, each in registration order) with its display name, its kind, whether
    its keys may be shared and the keys bound to it. Every paint reads the manager's
    tables afresh, so the table shows their state at that moment. Its owner shows it
    in a modal dialog of 800 x 600. Message thread only.
*/
class MidiLearnComponent : public juce::Component, public juce::TableListBoxModel, public juce::Button::Listener
{
public:
    enum ColumnId
    {
        nameColumn = 1,
        kindColumn = 2,
        shareableColumn = 3,
        keysColumn = 4
    };

    MidiLearnComponent (const MidiCommands::MidiGuiManager* manager, const MidiWindowColours& colours);
    ~MidiLearnComponent() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The text of one cell; empty for a row beyond the listeners. */
    juce::String GetCellText (int row, int columnId) const;

    juce::TableListBox& GetTable() noexcept { return *table; }

private:
    const MidiCommands::MidiGuiManager* const manager;
    const MidiWindowColours colours;
    std::unique_ptr<juce::TableListBox> table;
    std::unique_ptr<juce::Label> firstHintLabel;
    std::unique_ptr<juce::Label> secondHintLabel;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnComponent)
};
} // namespace Work
