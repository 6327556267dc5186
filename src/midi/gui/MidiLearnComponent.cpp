/*
 * Shows one read-only table row per listener of the dispatch manager and reads the manager's three
 * listener lists on every call, so nothing is cached between paints. getNumRows adds up the three
 * list sizes. GetCellText maps a flat row index to one list by subtracting the sizes of the lists
 * before it, then asks RowText for the column's text, with JoinKeys building the keys string. The
 * constructor sets up four columns and two hint labels, and resized places them by fractions of
 * the component's size.
 */
#include "midi/gui/MidiLearnComponent.h"

#include "midi/MidiKey.h"
#include "midi/gui/MidiWindowTexts.h"

namespace Work
{
namespace
{
// A separator goes in before a key only when text already exists, so an empty array gives an empty
// string. withValue is passed on to DescribeKey.
juce::String JoinKeys (const juce::Array<int>& keys, bool withValue)
{
    juce::String text;

    for (auto key : keys)
    {
        if (text.isNotEmpty())
            text << MidiWindowTexts::KeySeparator();

        text << MidiCommands::DescribeKey ((MidiCommands::MidiKey) key, withValue);
    }

    return text;
}

// An unknown column id gives an empty string. The caller joins the keys before the column is
// known, so they are built even for the name, kind and shareable columns.
juce::String RowText (const MidiCommands::MidiGuiListener& listener, const juce::String& kind, const juce::String& keys,
                      int columnId)
{
    switch (columnId)
    {
        case MidiLearnComponent::nameColumn:
            return listener.GetDisplayName();
        case MidiLearnComponent::kindColumn:
            return kind;
        case MidiLearnComponent::shareableColumn:
            return listener.shareable ? MidiWindowTexts::Shareable() : MidiWindowTexts::NotShareable();
        case MidiLearnComponent::keysColumn:
            return keys;
        default:
            return {};
    }
}
} // namespace

MidiLearnComponent::MidiLearnComponent (const MidiCommands::MidiGuiManager* managerToShow,
                                        const MidiWindowColours& coloursToUse) :
    manager (managerToShow),
    colours (coloursToUse)
{
    // The component is the table's model, so the destructor clears the model before the table
    // member is destroyed.
    table = std::make_unique<juce::TableListBox> (juce::String(), this);
    table->setOutlineThickness (1);

    // These flags let each column be resized, dragged and hidden from the header's column menu.
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                      juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    auto& header = table->getHeader();
    // addColumn takes the title, id, width, minimum and maximum: the name column starts at 300
    // pixels and may grow to 400, and the keys column may grow to 2000.
    header.addColumn (MidiWindowTexts::NameColumnTitle(), nameColumn, 300, 10, 400, flags);
    header.addColumn (MidiWindowTexts::KindColumnTitle(), kindColumn, 100, 10, 800, flags);
    header.addColumn (MidiWindowTexts::ShareableColumnTitle(), shareableColumn, 90, 10, 800, flags);
    header.addColumn (MidiWindowTexts::KeysColumnTitle(), keysColumn, 300, 10, 2000, flags);
    table->setMultipleSelectionEnabled (false);
    table->setWantsKeyboardFocus (false);
    addAndMakeVisible (*table);

    firstHintLabel = std::make_unique<juce::Label> (juce::String(), MidiWindowTexts::LearnTableFirstHint());
    addAndMakeVisible (*firstHintLabel);
    secondHintLabel = std::make_unique<juce::Label> (juce::String(), MidiWindowTexts::LearnTableSecondHint());
    addAndMakeVisible (*secondHintLabel);
}

MidiLearnComponent::~MidiLearnComponent() { table->setModel (nullptr); }

int MidiLearnComponent::getNumRows()
{
    // Without a manager the table has no rows.
    if (manager == nullptr)
        return 0;

    return manager->GetCommandListeners().size() + manager->GetControlChangeListeners().size() +
           manager->GetToggleListeners().size();
}

juce::String MidiLearnComponent::GetCellText (int row, int columnId) const
{
    if (manager == nullptr || row < 0)
        return {};

    const auto& commands = manager->GetCommandListeners();
    const auto& controlChanges = manager->GetControlChangeListeners();
    const auto& toggles = manager->GetToggleListeners();

    // Example: with 3 command, 2 control-change and 4 toggle listeners, row 4 fails this test,
    // becomes 1 after subtracting 3 and is the second control-change listener; row 9 passes none
    // of the three tests and gives empty text.
    if (row < commands.size())
    {
        const auto* listener = commands[row];
        // Only command keys are described with their value; control-change and toggle keys are
        // described without it.
        return RowText (*listener, MidiWindowTexts::CommandKind(), JoinKeys (manager->GetCommandKeys (listener), true),
                        columnId);
    }

    row -= commands.size();

    if (row < controlChanges.size())
    {
        const auto* listener = controlChanges[row];
        return RowText (*listener, MidiWindowTexts::ControlChangeKind(),
                        JoinKeys (manager->GetControlChangeKeys (listener), false), columnId);
    }

    row -= controlChanges.size();

    if (row < toggles.size())
    {
        const auto* listener = toggles[row];
        return RowText (*listener, MidiWindowTexts::ToggleKind(), JoinKeys (manager->GetToggleKeys (listener), false),
                        columnId);
    }

    return {};
}

// Every row gets the same background, selected or not.
void MidiLearnComponent::paintRowBackground (juce::Graphics& g, int, int, int, bool) { g.fillAll (lightGreyColour); }

void MidiLearnComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setColour (colours.background);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    // The text is inset by 2 pixels on each side and shortened with an ellipsis when the column is
    // too narrow.
    g.drawText (GetCellText (row, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void MidiLearnComponent::paint (juce::Graphics& g) { g.fillAll (lightGreyColour); }

void MidiLearnComponent::resized()
{
    // Doubles keep the fractions exact until each bound is truncated. Example: at 800 x 600 the
    // table is placed at (16, 120) with a size of 768 x 468, below the hint labels at y 48 and 72.
    const double w = getWidth();
    const double h = getHeight();

    firstHintLabel->setBounds ((int) (0.02 * w), (int) (0.08 * h), (int) (0.96 * w), (int) (0.04 * h));
    secondHintLabel->setBounds ((int) (0.02 * w), (int) (0.12 * h), (int) (0.96 * w), (int) (0.04 * h));
    table->setBounds ((int) (0.02 * w), (int) (0.2 * h), (int) (0.96 * w), (int) (0.78 * h));
}
} // namespace Work
