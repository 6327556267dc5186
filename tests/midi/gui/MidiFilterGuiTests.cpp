/*
 * Tests for the two filter dialogs. The adder has a type box that refills a number box of 128
 * keys, and its confirm button fixes the chosen key. The editor holds a list of keys; it adds
 * through the add dialog and removes through a row menu. Keys pack a status byte above a number
 * byte, so the script reads the type back with a shift by 16. The editor fixture builds a
 * ScriptedModalRunner before the editor, so the dialogs and menus the editor opens run from the
 * script.
 */
#include "midi/gui/MidiWindowFixture.h"
#include "midi/gui/AddMidiFilterComponent.h"
#include "midi/gui/MidiFilterComponent.h"
#include "midi/gui/MidiWindowTexts.h"

namespace Work::Testing
{
namespace
{
// A key keeps the status byte in bits 16 to 23 and the number in bits 8 to 15. For example,
// 0x900500 is status 0x90 with number 5, which is listed as "Note 5".
constexpr int cc0 = 0xB00000;
constexpr int note5 = 0x900500;
constexpr int pc9 = 0xC00900;

using AddMidiFilterTest = MidiCommands::Testing::WithAllocator;

TEST_F (AddMidiFilterTest, StartsOnControlChangeZeroAndConfirmsIt)
{
    AddMidiFilterComponent adder (testColours);

    EXPECT_EQ (adder.GetTypeBox().getSelectedId(), (int) AddMidiFilterComponent::controlChangeId);
    EXPECT_EQ (adder.GetNumberBox().getNumItems(), 128);
    EXPECT_EQ (adder.GetNumberBox().getSelectedId(), cc0);
    // No key is chosen until confirm is clicked, so the chosen key stays 0 even though control
    // change 0 is already selected.
    EXPECT_EQ (adder.GetChosenKey(), 0u);

    adder.buttonClicked (&adder.GetConfirmButton());
    EXPECT_EQ (adder.GetChosenKey(), (uint32_t) cc0);
}

TEST_F (AddMidiFilterTest, ChangingTheTypeRefillsOnlyWhenItDiffers)
{
    AddMidiFilterComponent adder (testColours);
    auto& type = adder.GetTypeBox();
    auto& number = adder.GetNumberBox();

    // A synchronous notification makes the adder refill the number box with note keys 0x900000 to
    // 0x907F00 and select the first one.
    type.setSelectedId (AddMidiFilterComponent::noteId, juce::sendNotificationSync);
    EXPECT_EQ (number.getNumItems(), 128);
    EXPECT_EQ (number.getSelectedId(), 0x900000);
    EXPECT_EQ (number.getItemId (127), 0x907F00);
    EXPECT_EQ (number.getItemText (5), "Note 5");

    number.setSelectedId (note5, juce::sendNotificationSync);
    // Selecting the same type again, and even calling comboBoxChanged by hand, must keep note 5
    // rather than resetting to note 0.
    type.setSelectedId (AddMidiFilterComponent::noteId, juce::sendNotificationSync);
    adder.comboBoxChanged (&type);
    EXPECT_EQ (number.getSelectedId(), note5);

    // A different type does refill, so the note selection gives way to program change 0.
    type.setSelectedId (AddMidiFilterComponent::programChangeId, juce::sendNotificationSync);
    EXPECT_EQ (number.getSelectedId(), 0xC00000);
}

/** A filter editor over a list, with its dialogs and menus scripted. */
class MidiFilterTest : public MidiCommands::Testing::WithAllocator
{
protected:
    void ConfirmInAddDialog (int key)
    {
        // The script selects the type before the number, because a type change refills the number
        // box and would discard a number set first. 0x90 maps to notes, 0xC0 to program changes,
        // and anything else to control changes.
        runner.onDialog = [key] (juce::Component& content)
        {
            auto& adder = dynamic_cast<AddMidiFilterComponent&> (content);
            const auto type = key >> 16;
            adder.GetTypeBox().setSelectedId (type == 0x90   ? AddMidiFilterComponent::noteId
                                              : type == 0xC0 ? AddMidiFilterComponent::programChangeId
                                                             : AddMidiFilterComponent::controlChangeId,
                                              juce::sendNotificationSync);
            // Without a notification, only the selection moves and the adder's change handler does
            // not run.
            adder.GetNumberBox().setSelectedId (key, juce::dontSendNotification);
            adder.buttonClicked (&adder.GetConfirmButton());
        };
    }

    // Declared before the editor, so it is installed before the editor exists and removed only
    // after the editor is destroyed.
    ScriptedModalRunner runner;
    // Every test starts from a list holding only program change 9.
    MidiFilterComponent editor { { pc9 }, testColours };
};

TEST_F (MidiFilterTest, AddingAppendsTheConfirmedKeyOnce)
{
    RecordingDialogs dialogs;
    ConfirmInAddDialog (note5);
    editor.AddEntry();
    // The first add of a new key brings up no message box.
    EXPECT_TRUE (dialogs.messages.isEmpty());

    editor.AddEntry(); // already ignored: nothing changes, and the user is told

    EXPECT_EQ (editor.GetList(), juce::Array<int> ({ pc9, note5 }));
    EXPECT_EQ (editor.GetTable().getNumRows(), 2);
    EXPECT_EQ (editor.GetRowText (1), "Note 5");
    // The refusal message starts with the key's text and ends with the closing text from
    // MidiWindowTexts.
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Note 5" + MidiWindowTexts::AlreadyIgnoredClosing()));
    EXPECT_EQ (runner.dialogTitles[0], MidiWindowTexts::AddFilterTitle());
    EXPECT_EQ (runner.dialogBackgrounds[0], testColours.windowBackground);
}

TEST_F (MidiFilterTest, ClosingTheAddDialogWithoutConfirmingAddsNothing)
{
    // No onDialog is set, so the dialog returns without a confirm, like a dialog closed at once.
    editor.AddEntry();
    EXPECT_EQ (editor.GetList(), juce::Array<int> ({ pc9 }));
}

TEST_F (MidiFilterTest, OnlyARightOrCommandClickOnARowOffersRemoval)
{
    ConfirmInAddDialog (note5);
    editor.AddEntry(); // pc9, note5

    // A plain left click, and a right click on row 2 past the two rows, both open no menu.
    editor.HandleCellClick (0, juce::ModifierKeys::leftButtonModifier);
    editor.HandleCellClick (2, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (runner.menuItems.isEmpty());

    // menuResult is still 0, so this menu counts as dismissed and both keys stay.
    editor.HandleCellClick (1, juce::ModifierKeys::rightButtonModifier); // dismissed
    EXPECT_EQ (runner.menuItems, juce::StringArray ("Stop ignoring (Note 5)"));
    EXPECT_EQ (editor.GetList().size(), 2);

    runner.menuResult = 1;
    // Answering item 1 picks the removal entry, and a left click with the command key counts like
    // a right click.
    editor.HandleCellClick (0, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    EXPECT_EQ (editor.GetList(), juce::Array<int> ({ note5 }));
    EXPECT_EQ (editor.GetTable().getNumRows(), 1);
}

TEST_F (MidiFilterTest, RemovingAMessageStopsIgnoringItAltogether)
{
    MidiFilterComponent withCopies { { pc9, note5, pc9 }, testColours };
    runner.menuResult = 1;

    // The list holds program change 9 twice, and removing one row takes out every copy, leaving
    // only note 5.
    withCopies.HandleCellClick (2, juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (withCopies.GetList(), juce::Array<int> ({ note5 }));
}
} // namespace
} // namespace Work::Testing
