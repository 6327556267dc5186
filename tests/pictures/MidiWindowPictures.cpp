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

/** Not a check: writes pictures of the MIDI windows into the folder named by
    TORNAVEL_SNAPSHOT_DIR, for looking at them. Skipped when it is not set. */
class MidiWindowSnapshot : public ManagerFixture
{
protected:
    void Write (juce::Component& component, const juce::String& name)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds());
        juce::File file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    juce::File folder { juce::SystemStats::getEnvironmentVariable ("TORNAVEL_SNAPSHOT_DIR", {}) };
};

TEST_F (MidiWindowSnapshot, WritesPicturesOfTheWindows)
{
    if (folder.getFullPathName().isEmpty())
        GTEST_SKIP() << "TORNAVEL_SNAPSHOT_DIR is not set";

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
    manager->SetIgnoreList ({ pc5 });

    {
        MidiLogWindow window ("MIDI input", &callbackManager, testColours);
        window.GetLogComponent().SetMidiGuiManager (manager.get());
        window.setVisible (true);
        auto& log = window.GetLogComponent();

        for (int i = 0; i < 6; ++i)
        {
            Send (i % 2 == 0 ? Note (60 + i, 100, i + 1) : Controller (7, 10 * i, i + 1), 123456 + 37 * i);
            log.timerCallback();
        }

        log.SetCommandLearnTarget (&stop);
        log.timerCallback();
        Write (window, "midi-log-window");
        manager->RemoveAllCommandAssociations (&stop, false);
        manager->UnregisterToggleListener (&mute);
        manager->UnregisterControlChangeListener (&volume);
    }

    MidiFilterComponent filter ({ pc5, note60, cc7v0 }, testColours);
    Write (filter, "midi-filter-editor");

    AddMidiFilterComponent adder (testColours);
    Write (adder, "midi-filter-add");

    manager->RegisterControlChangeListener (&volume);
    manager->RegisterToggleListener (&mute);
    MidiLearnComponent table (manager.get(), testColours);
    table.setSize (800, 600);
    Write (table, "midi-learn-table");

    manager->UnregisterToggleListener (&mute);
    manager->UnregisterControlChangeListener (&volume);
    manager->UnregisterCommandListener (&play);
    manager->UnregisterCommandListener (&stop);
}
} // namespace
} // namespace Work::MidiCommands::Testing
