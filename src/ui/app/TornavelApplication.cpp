/*
 * Starts and ends the application object and holds the helpers it uses: the program name, the quit
 * question and the settings write check. initialise installs dialogs, loads the plug-in formats
 * and checks that the user settings file can be saved, and only then creates the main window.
 * shutdown deletes the window, closes the settings files, removes its own dialogs and turns the
 * screen saver back on.
 */
#include "ui/app/TornavelApplication.h"

#include "ui/app/MainAppWindow.h"
#include "core/ScrambledText.h"
#include "midi/gui/JuceDialogs.h"

namespace Work
{
namespace
{
constexpr auto namePart1 = ScrambleText<13> ("Tornavel");
constexpr auto namePart2 = ScrambleText<2> (" v");
constexpr auto namePart4 = ScrambleText<1> (".");
constexpr auto quitQuestion = ScrambleText<27> ("Quit Tornavel?");
constexpr auto noWriteAccessTitle = ScrambleText<64> ("The settings file cannot be written");
} // namespace

bool TestSettingsWriteAccess (juce::PropertiesFile* userSettings)
{
    if (userSettings != nullptr)
    {
        const auto file = userSettings->getFile();

        // The save itself is the write test; the folder is created first, so a missing folder
        // alone does not fail it.
        if (file.getParentDirectory().createDirectory().wasOk() && userSettings->save())
            return true;
    }

    // A null settings file also reaches the warning, with an empty path.
    Dialogs::Message (noWriteAccessTitle.ToString(),
                      userSettings != nullptr ? userSettings->getFile().getFullPathName() : juce::String());
    return false;
}

juce::String GetApplicationNameText()
{
    return namePart1.ToString() + namePart2.ToString() + juce::String (2) + namePart4.ToString() + juce::String (1);
}

juce::String GetQuitQuestionText() { return quitQuestion.ToString(); }

TornavelApplication::TornavelApplication() = default;

TornavelApplication::~TornavelApplication() = default;

const juce::String TornavelApplication::getApplicationName() { return GetApplicationNameText(); }

const juce::String TornavelApplication::getApplicationVersion() { return getApplicationName(); }

void TornavelApplication::initialise (const juce::String&)
{
    juce::Desktop::setScreenSaverEnabled (false);
    // The framework's modal windows, unless dialogs are installed already (tests).
    if (Dialogs::GetInstance() == nullptr)
    {
        dialogs = std::make_unique<JuceDialogs>();
        Dialogs::SetInstance (dialogs.get());
    }

    // Only the plug-in formats that this build of the framework provides.
    pluginFormats.addDefaultFormats();

    // A failed check quits before the window exists, so no main window is ever created on that
    // path.
    if (!TestSettingsWriteAccess (settings.GetUserSettings()))
    {
        quit();
        return;
    }

    mainWindow = std::make_unique<MainAppWindow> (settings, &midiInputs);
}

void TornavelApplication::systemRequestedQuit()
{
    // Any answer other than yes leaves the program running.
    if (Dialogs::Ask (GetQuitQuestionText()) == Dialogs::yes)
        quit();
}

void TornavelApplication::shutdown()
{
    mainWindow.reset();
    settings.GetProperties().closeFiles();
    // The dialog instance is cleared only when it is the one installed here, so dialogs installed
    // by tests stay.
    if (dialogs != nullptr && Dialogs::GetInstance() == dialogs.get())
        Dialogs::SetInstance (nullptr);

    dialogs.reset();
    juce::Desktop::setScreenSaverEnabled (true);
}
} // namespace Work
