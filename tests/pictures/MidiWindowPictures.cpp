/*
 * Writes pictures of the MIDI windows, all from one manager setup. They show a shown log with six
 * captured messages and a pending learn target, the filter editor with three keys, the filter
 * adder in its starting state, and the learn table. Each picture is written by WritePicture, and
 * the test fails if a write reports failure.
 */
#include "pictures/Pictures.h"

#include "midi/gui/MidiWindowFixture.h"
#include "midi/gui/AddMidiFilterComponent.h"
#include "midi/gui/MidiFilterComponent.h"
#include "midi/gui/MidiLearnComponent.h"
#include "midi/gui/MidiLogWindow.h"

namespace Work::MidiCommands::Testing
{
namespace
{
using Work::Testing::testColours;
using Work::Testing::WritePicture;

/** The MIDI log with bindings and a learn target, the filter editor, the filter adder
    and the learn table. */
using MidiWindowPictures = ManagerFixture;

TEST_F (MidiWindowPictures, LogFilterAndLearnTable)
{
    RecordingCommandListener play ("Play", true), stop ("Stop");
    RecordingSlider volume ("Volume 1");
    RecordingToggleListener mute ("Mute 1", false, true);
    manager->RegisterCommandListener (&play);
    manager->RegisterCommandListener (&stop);
    manager->RegisterControlChangeListener (&volume);
    manager->RegisterToggleListener (&mute);
    manager->AddCommandAssociation (note60, &play, false);
    manager->AddCommandAssociation (cc7v127, &play, false);
    manager->AddControlChangeAssociation (cc20v0, &volume, false);
    // Program change 5 is put on the ignore list, so the log's filter button is drawn with a
    // filter in place.
    manager->SetIgnoreList ({ pc5 });

    {
        MidiLogWindow window ("MIDI input", &callbackManager, testColours);
        window.GetLogComponent().SetMidiGuiManager (manager.get());
        window.setVisible (true);
        auto& log = window.GetLogComponent();

        for (int i = 0; i < 6; ++i)
        {
            // Notes and controller 7 messages alternate, with the third argument rising from 1 to
            // 6 and timestamps 37 ms apart. Each message is taken by its own tick.
            Send (i % 2 == 0 ? Note (60 + i, 100, i + 1) : Controller (7, 10 * i, i + 1), 123456 + 37 * i);
            log.timerCallback();
        }

        log.SetCommandLearnTarget (&stop);
        // This tick takes over the learn target, so the picture includes the learn prompt naming
        // Stop.
        log.timerCallback();
        EXPECT_TRUE (WritePicture (window, "midi-log-window"));
        // Cleanup runs inside the block, while the window still exists: Stop's bindings are
        // removed and the controller and toggle listeners unregistered.
        manager->RemoveAllCommandAssociations (&stop, false);
        manager->UnregisterToggleListener (&mute);
        manager->UnregisterControlChangeListener (&volume);
    }

    MidiFilterComponent filter ({ pc5, note60, cc7v0 }, testColours);
    EXPECT_TRUE (WritePicture (filter, "midi-filter-editor"));

    AddMidiFilterComponent adder (testColours);
    EXPECT_TRUE (WritePicture (adder, "midi-filter-add"));

    // Registered again so that the learn table lists all four listeners.
    manager->RegisterControlChangeListener (&volume);
    manager->RegisterToggleListener (&mute);
    MidiLearnComponent table (manager.get(), testColours);
    // Given an explicit size so the table has room to draw its rows before the picture is taken.
    table.setSize (800, 600);
    EXPECT_TRUE (WritePicture (table, "midi-learn-table"));

    manager->UnregisterToggleListener (&mute);
    manager->UnregisterControlChangeListener (&volume);
    manager->UnregisterCommandListener (&play);
    manager->UnregisterCommandListener (&stop);
}
} // namespace
} // namespace Work::MidiCommands::Testing
