#pragma once

#include "ui/app/MainSettings.h"
#include "midi/MidiInputCallbackManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class Dialogs;
class MainAppWindow;
class QuitSignals;

/** The program's name, also its version text and the main window's title. */
juce::String GetApplicationNameText();

/** The question asked before the program quits. */
juce::String GetQuitQuestionText();

/** Tests that the user settings file can be written, without changing a file that
    exists; on failure shows a warning naming the file and returns false. */
bool TestSettingsWriteAccess (SettingsFile* userSettings);

/** Why the settings file was kept aside or left as it is, and where it is now. */
juce::String GetSettingsFileMessage (const MainSettings& settings);

/** What a failed save of the settings file says: while the program runs, and at a
    quit in an alert or on the terminal. */
juce::String GetSaveFailedTitle (bool atQuit);
juce::String GetSaveFailedMessage (const SettingsFile& userSettings, bool atQuit);
juce::String GetSaveFailedLine (const SettingsFile& userSettings);

/** Ends the program at the user's request (the quit question answered yes): the
    settings are saved first, while an alert can still say that this failed. */
void QuitAtUsersRequest();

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
    may be there to answer an alert.

    Message thread only.
*/
class TornavelApplication : public juce::JUCEApplication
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

    /** Writes the window's and the device's state and the settings file for a quit;
        when that fails, tells why, once (an alert while the event loop runs, else a
        line on the terminal), and sets the exit status to 1. */
    void SaveSettingsForQuit (bool eventLoopRuns);

    /** How long a quit waits for the audio device to close. */
    static constexpr int closeAudioWaitMs = 3000;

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
