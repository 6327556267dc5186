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

/** The program's name, also its version text and the main window's title. */
juce::String GetApplicationNameText();

/** The question asked before the program quits. */
juce::String GetQuitQuestionText();

/** Tests that the user settings file can be written, without changing a file that
    exists; on failure shows a warning naming the file and returns false. */
bool TestSettingsWriteAccess (SettingsFile* userSettings);

/** Why the settings file was kept aside or left as it is, and where it is now. */
juce::String GetSettingsFileMessage (const MainSettings& settings);

/** The line printed when no X display can be opened; display is DISPLAY's value. */
juce::String GetNoDisplayText (const juce::String& display);

/** The line printed by a start while the program already runs for this user. */
juce::String GetAlreadyRunningText (bool windowShown);

/**
    The application object: owns the settings store and the MIDI input callback
    manager, and creates the main window once the event loop runs; a settings file
    that could not be read, or cannot be written, ends the program with a message
    instead. Shutdown first writes the settings file with the device and window
    state, then closes the audio device within a deadline and deletes the window,
    and writes the file again for whatever changed meanwhile; the store goes last.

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
    /** Brings the main window to the front and tells the later start so; before the
        window shows, once it shows. */
    void anotherInstanceStarted (const juce::String&) override;
    void systemRequestedQuit() override;

    MainAppWindow* GetMainWindow() const noexcept { return mainWindow.get(); }

    /** How long a quit waits for the audio device to close. */
    static constexpr int closeAudioWaitMs = 3000;

private:
    void CloseMainWindow();

    MainSettings settings;
    std::unique_ptr<MainAppWindow> mainWindow;
    MidiInputCallbackManager midiInputs { 1 };
    std::unique_ptr<Dialogs> dialogs;
    juce::AudioPluginFormatManager pluginFormats;
    bool wokenWhileStarting = false;

    JUCE_DECLARE_NON_COPYABLE (TornavelApplication)
};
} // namespace Work
