/*
 * Edits a list of ignored MIDI keys in a one-column table and acts as the table's own model. The
 * add button runs an AddMidiFilterComponent dialog and appends the confirmed key unless it is 0 or
 * already listed. A right-click or command-click on a row offers to remove that key. Each change
 * to the list is followed by updateContent and repaint, so the table picks up the new row count.
 */
#include "midi/gui/MidiFilterComponent.h"

#include "dialogs/Dialogs.h"
#include "dialogs/gui/ModalRunner.h"
#include "midi/MidiKey.h"
#include "midi/gui/AddMidiFilterComponent.h"
#include "midi/gui/MidiWindowTexts.h"

namespace Work
{
MidiFilterComponent::MidiFilterComponent (const juce::Array<int>& listToEdit, const MidiWindowColours& coloursToUse) :
    colours (coloursToUse), list (listToEdit)
{
    table = std::make_unique<juce::TableListBox> (juce::String(), this);
    table->setColour (juce::ListBox::backgroundColourId, colours.background);
    table->setColour (juce::ListBox::outlineColourId, colours.button);
    table->setColour (juce::ListBox::textColourId, colours.button);
    table->setOutlineThickness (1);

    auto& header = table->getHeader();
    header.addColumn (MidiWindowTexts::FilterColumnTitle(), 1, 400, 30, -1,
                      juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                          juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu);
    header.setStretchToFitActive (true);
    table->setMultipleSelectionEnabled (false);
    table->setWantsKeyboardFocus (false);
    addAndMakeVisible (*table);

    addButton.setButtonText (MidiWindowTexts::AddFilterButton());
    addButton.setColour (juce::TextButton::buttonColourId, colours.button);
    addButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    addButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addButton.addListener (this);
    addAndMakeVisible (addButton);

    hintLabel.setText (MidiWindowTexts::FilterHint(), juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF808080));
    hintLabel.setColour (juce::Label::backgroundColourId, colours.background);
    addAndMakeVisible (hintLabel);

    setSize (400, 400);
}

// Detaching the model first keeps the table from calling back into this component while it is torn
// down.
MidiFilterComponent::~MidiFilterComponent() { table->setModel (nullptr); }

//==============================================================================
int MidiFilterComponent::getNumRows() { return list.size(); }

void MidiFilterComponent::paintRowBackground (juce::Graphics& g, int, int, int, bool)
{
    g.fillAll (juce::Colours::white);
}

juce::String MidiFilterComponent::GetRowText (int row) const
{
    // Rows outside the list give empty text, so a paint against a stale row count draws nothing.
    return juce::isPositiveAndBelow (row, list.size())
               ? MidiCommands::DescribeKey ((MidiCommands::MidiKey) list[row], false)
               : juce::String();
}

void MidiFilterComponent::paintCell (juce::Graphics& g, int row, int, int width, int height, bool)
{
    g.drawText (GetRowText (row), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void MidiFilterComponent::cellClicked (int row, int, const juce::MouseEvent& event)
{
    HandleCellClick (row, event.mods);
}

void MidiFilterComponent::HandleCellClick (int row, const juce::ModifierKeys& mods)
{
    // Only a right-click or a command-click on an existing row opens the menu; plain clicks do
    // nothing.
    if (!(mods.isRightButtonDown() || mods.isCommandDown()) || !juce::isPositiveAndBelow (row, list.size()))
        return;

    // The key is taken before the menu runs and is removed by value, not by row.
    const int key = list[row];

    juce::PopupMenu menu;
    menu.addItem (1,
                  MidiWindowTexts::RemoveFilterOpening() + GetRowText (row) + MidiWindowTexts::RemoveFilterClosing());

    if (ModalRunner::GetInstance().ShowMenu (menu) == 1)
    {
        // Removes every copy of the key, including duplicates that came with the initial list.
        list.removeAllInstancesOf (key);
        table->updateContent();
        repaint();
    }
}

//==============================================================================
void MidiFilterComponent::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
        AddEntry();
}

void MidiFilterComponent::AddEntry()
{
    // The adder lives on the stack, and its chosen key is read after RunDialog returns.
    AddMidiFilterComponent adder (colours);
    ModalRunner::GetInstance().RunDialog (adder, MidiWindowTexts::AddFilterTitle(), colours.windowBackground, this);

    const auto key = (int) adder.GetChosenKey();

    // 0 means the dialog closed without confirmation.
    if (key == 0)
        return;

    // A key already in the list is refused with a message naming it, so AddEntry never adds a
    // second copy.
    if (list.contains (key))
    {
        Dialogs::Message (MidiCommands::DescribeKey ((MidiCommands::MidiKey) key, false) +
                          MidiWindowTexts::AlreadyIgnoredClosing());
        return;
    }

    list.add (key);
    table->updateContent();
    repaint();
}

void MidiFilterComponent::paint (juce::Graphics& g) { g.fillAll (colours.background); }

void MidiFilterComponent::resized()
{
    const double w = getWidth();
    const double h = getHeight();

    // At the initial 400 by 400 size, the add button sits at (20, 20) and is 360 wide, the hint is
    // at y 50 and 22 high, and the table is at (20, 80), 360 by 280, clear of both.
    table->setBounds ((int) (0.05 * w), (int) (0.2 * h), (int) (0.9 * w), (int) (0.7 * h));
    addButton.setBounds ((int) (0.05 * w), (int) (0.05 * h), (int) (0.9 * w), 25);
    hintLabel.setBounds ((int) (0.05 * w), (int) (0.05 * h + 30), (int) (0.9 * w), 22);
}
} // namespace Work
