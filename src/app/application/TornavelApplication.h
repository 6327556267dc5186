#pragma once

#include "ui/settings/MainSettings.h"
#include "ui/window/QuitSaver.h"
#include "midi/MidiInputCallbackManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class Dialogs;
class MainAppWindow;
class QuitSignals;

/** The line printed when no X display can be opened; display is DISPLAY's value. */
juce::String GetNoDisplayText (const juce::String& display);

/** The line printed by a start while the program already runs for this user. */
juce::String GetAlreadyRunningText (bool windowShown);

/**
    The application object: owns the settings store and the MIDI input callback
    manager, and creates the main window once the event loop runs; a settings file
    that could not be read, or cannot be written, ends the program with a message
    and status 1 instead. Shutdown first writes the settings file with the device and
    window state, then closes the audio device within a deadline and deletes the
    window, and writes the file again for whatever changed meanwhile; the store goes
    last.

    A save that fails while the program runs is told in an alert, once until a save
    works again. A save that fails at a quit is told too, and the program ends with
    status 1: at a quit by the user in an alert before the event loop ends; at any
    other quit (SIGINT, SIGTERM, SIGHUP, QuitSignals) on the terminal, since nobody
    may be there to answer an alert. A save whose file holds the settings but whose
    flush the system did not confirm is told the same ways, as saved; the program
    then ends with status 0, as nothing is lost. A save that had to leave a value out
    (one the settings file would not read back with) works, and tells once which
    setting it could not keep, in the same way: an alert, or a line on the terminal at
    a quit that is not the user's; the status stays 0.

    Message thread only.
*/
class TornavelApplication : public juce::JUCEApplication, public QuitSaver
{
public:
    TornavelApplication();
    ~TornavelApplication() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** True: the framework's own check is machine-wide and cannot reach the running
        copy on this platform; main keeps to one copy per user (SingleInstance). */
    bool moreThanOneInstanceAllowed() override { return true; }
    /** Restores the main window when it is minimised, brings it to the front and
        tells the later start so; before the window shows, once it shows. */
    void anotherInstanceStarted (const juce::String&) override;
    void systemRequestedQuit() override;

    MainAppWindow* GetMainWindow() const noexcept { return mainWindow.get(); }

    void SaveSettingsForQuit (bool eventLoopRuns) override;

private:
    void CloseMainWindow();

    MainSettings settings;
    std::unique_ptr<MainAppWindow> mainWindow;
    MidiInputCallbackManager midiInputs { 1 };
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<QuitSignals> quitSignals;
    juce::AudioPluginFormatManager pluginFormats;
    bool wokenWhileStarting = false;
    bool quitSaveFailureTold = false;

    JUCE_DECLARE_NON_COPYABLE (TornavelApplication)
};
} // namespace Work
