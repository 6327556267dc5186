/*
 * Tests for the learn table over a manager fixture. Its rows list the registered listeners by
 * kind: commands first, then controllers, then toggles. Each row shows the listener's name, its
 * kind, a yes-or-no column and the text of its bound keys. The table reads the manager whenever a
 * cell is asked for, so bindings made after it is built show at once.
 */
#include "midi/gui/MidiWindowFixture.h"
#include "midi/gui/MidiFilterComponent.h"
#include "midi/gui/MidiLearnComponent.h"
#include "midi/gui/MidiWindowTexts.h"

namespace Work::MidiCommands::Testing
{
namespace
{
using Work::Testing::testColours;

class MidiLearnTableTest : public ManagerFixture
{
protected:
    // Gathers the texts of columns 1 to 4 of one row, so that a whole row can be compared in one
    // check.
    juce::StringArray Row (MidiLearnComponent& table, int row)
    {
        juce::StringArray cells;

        // Columns are numbered from 1, so the loop runs 1 to 4 rather than 0 to 3.
        for (int column = 1; column <= 4; ++column)
            cells.add (table.GetCellText (row, column));

        return cells;
    }
};

TEST_F (MidiLearnTableTest, WithoutListenersTheTableIsEmpty)
{
    // With nothing registered, both the component's row count and its table's row count are 0.
    MidiLearnComponent table (manager.get(), testColours);
    EXPECT_EQ (table.getNumRows(), 0);
    EXPECT_EQ (table.GetTable().getNumRows(), 0);
}

TEST_F (MidiLearnTableTest, TheTablesShowNoSortArrowForRowsThatKeepTheirOrder)
{
    MidiLearnComponent table (manager.get(), testColours);
    MidiFilterComponent filter ({}, testColours);

    // The columns cannot sort, so no column may carry the sort arrow.
    EXPECT_EQ (table.GetTable().getHeader().getSortColumnId(), 0);
    EXPECT_EQ (filter.GetTable().getHeader().getSortColumnId(), 0);
}

TEST_F (MidiLearnTableTest, RowsListCommandsThenControllersThenTogglesWithTheirKeys)
{
    // The toggle is registered first and the commands last, yet the rows come out as commands,
    // controllers, toggles: they are ordered by kind, not by registration.
    RecordingCommandListener play ("Play", true), stop ("Stop");
    RecordingSlider volume ("Volume 1");
    RecordingToggleListener mute ("Mute 1", false, true);
    manager->RegisterToggleListener (&mute);
    manager->RegisterControlChangeListener (&volume);
    manager->RegisterCommandListener (&play);
    manager->RegisterCommandListener (&stop);

    // Play gets two keys, which show in one cell joined by ", ". The controller binding shows only
    // "Controller 20", without its value.
    manager->AddCommandAssociation (cc7v127, &play, false);
    manager->AddCommandAssociation (note60, &play, false);
    manager->AddControlChangeAssociation (cc20v100, &volume, false);

    MidiLearnComponent table (manager.get(), testColours);
    ASSERT_EQ (table.getNumRows(), 4);

    EXPECT_EQ (Row (table, 0), (juce::StringArray { "Play", "Command", "Yes", "Controller 7=127, Note 60" }));
    EXPECT_EQ (Row (table, 1), (juce::StringArray { "Stop", "Command", "No", "" }));
    EXPECT_EQ (Row (table, 2), (juce::StringArray { "Volume 1", "Controller", "Yes", "Controller 20" }));
    EXPECT_EQ (Row (table, 3), (juce::StringArray { "Mute 1", "Toggle", "No", "" }));
    // A row past the end gives four empty texts rather than failing.
    EXPECT_EQ (Row (table, 4), (juce::StringArray { "", "", "", "" }));

    // Read afresh: a binding made while the table is open shows at once.
    manager->AddToggleAssociation (cc20v0, &mute, false);
    EXPECT_EQ (table.GetCellText (3, MidiLearnComponent::keysColumn), "Controller 20");

    // Each listener is unregistered before it is destroyed at the end of the test.
    manager->UnregisterToggleListener (&mute);
    manager->UnregisterControlChangeListener (&volume);
    manager->UnregisterCommandListener (&play);
    manager->UnregisterCommandListener (&stop);
}
} // namespace
} // namespace Work::MidiCommands::Testing
