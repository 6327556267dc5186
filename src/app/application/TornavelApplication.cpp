#include "app/application/TornavelApplication.h"

#include "app/process/QuitSignals.h"
#include "app/process/SingleInstance.h"
#include "core/ScrambledText.h"
#include "dialogs/gui/JuceDialogs.h"
#include "ui/settings/SettingsNotices.h"
#include "ui/window/MainAppWindow.h"

#include <cstdio>
#include <utility>

namespace Work
{
namespace
{
constexpr auto keptTitle = ScrambleText<64> ("The settings file could not be understood");
constexpr auto notReadTitle = ScrambleText<64> ("The settings file cannot be read");
constexpr auto noDisplayStart = ScrambleText<64> ("Tornavel needs an X display, but ");
constexpr auto displayNotSet = ScrambleText<32> ("DISPLAY is not set");
constexpr auto displayNotOpenedStart = ScrambleText<16> ("the display ");
constexpr auto displayNotOpenedEnd = ScrambleText<32> (" cannot be opened");
constexpr auto noDisplayAdvice =
    ScrambleText<128> (". Run it in a graphical session, or under a virtual X server: xvfb-run -a ./scripts/run");
constexpr auto alreadyRunning = ScrambleText<64> ("Tornavel is already running for this user.");
constexpr auto alreadyRunningShown =
    ScrambleText<96> ("Tornavel is already running for this user; its window was brought to the front.");
} // namespace

juce::String GetNoDisplayText (const juce::String& display)
{
    return noDisplayStart.ToString() +
           (display.isEmpty() ? displayNotSet.ToString()
                              : displayNotOpenedStart.ToString() + display.quoted() + displayNotOpenedEnd.ToString()) +
           noDisplayAdvice.ToString();
}

juce::String GetAlreadyRunningText (bool windowShown)
{
    return windowShown ? alreadyRunningShown.ToString() : alreadyRunning.ToString();
}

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

    // A logout, a system shutdown or a kill ends the program as SIGINT does, also
    // while an alert below waits for an answer.
    quitSignals = std::make_unique<QuitSignals> ([] { quit(); });

    // Only the plug-in formats that this build of the framework provides.
    pluginFormats.addDefaultFormats();

    // A file that could not be read is left as it is, and a session that can save
    // nothing would lose every change: the program ends, as when it cannot write.
    if (!settings.CanSave())
    {
        Dialogs::Message (notReadTitle.ToString(), GetSettingsFileMessage (settings));
        setApplicationReturnValue (1);
        quit();
        return;
    }

    if (!TestSettingsWriteAccess (settings.GetUserSettings()))
    {
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // Told after the event that failed to save (a timer, a closing dialog) has ended.
    settings.GetUserSettings()->onSaveFailed = [file = settings.GetUserSettings()] (const juce::String&)
    {
        juce::MessageManager::callAsync (
            [title = GetSaveFailedTitle (*file, false), message = GetSaveFailedMessage (*file, false)]
            { Dialogs::Message (title, message); });
    };
    settings.GetUserSettings()->onValuesLeftOut = [this] (const std::vector<SettingsFile::LeftOut>& leftOut)
    {
        juce::MessageManager::callAsync ([message = GetValuesLeftOutMessage (settings, leftOut)]
                                         { Dialogs::Message (GetValuesLeftOutTitle(), message); });
    };

    // A later start may come while the window is being built, and while it shows its
    // first messages.
    if (SingleInstance::Instance != nullptr)
        SingleInstance::Instance->Listen ([this] { anotherInstanceStarted ({}); });

    mainWindow = std::make_unique<MainAppWindow> (settings, &midiInputs);

    if (wokenWhileStarting)
        anotherInstanceStarted ({});

    if (settings.GetKeptUnreadableFile() != juce::File())
        Dialogs::Message (keptTitle.ToString(), GetSettingsFileMessage (settings));
}

void TornavelApplication::anotherInstanceStarted (const juce::String&)
{
    // The window exists from the start of its construction, but is made visible only
    // at its end. A minimised window is visible, though not showing: it is restored.
    auto* window = MainAppWindow::Instance;
    wokenWhileStarting = window == nullptr || !window->isVisible();

    if (wokenWhileStarting)
        return;

    window->setMinimised (false);
    window->toFront (true);

    if (SingleInstance::Instance != nullptr)
        SingleInstance::Instance->Answer();
}

void TornavelApplication::systemRequestedQuit()
{
    if (Dialogs::Ask (GetQuitQuestionText()) == Dialogs::yes)
        QuitAtUsersRequest();
}

void TornavelApplication::SaveSettingsForQuit (bool eventLoopRuns)
{
    auto* userSettings = settings.GetUserSettings();

    // The quit tells of a failure itself, and of values left out before the end.
    userSettings->onSaveFailed = nullptr;
    userSettings->onValuesLeftOut = [this, eventLoopRuns] (const std::vector<SettingsFile::LeftOut>& leftOut)
    {
        if (eventLoopRuns)
            Dialogs::Message (GetValuesLeftOutTitle(), GetValuesLeftOutMessage (settings, leftOut));
        else
            std::fprintf (stderr, "%s\n", GetValuesLeftOutLine (settings, leftOut).toRawUTF8());
    };

    if (mainWindow != nullptr)
        mainWindow->SaveState();

    if (!userSettings->IsSavingAllowed())
        return;

    // A save whose file holds the settings ends well, and is told when it was made
    // now but not confirmed.
    const bool saving = userSettings->NeedsSaving();

    if (userSettings->SaveIfNeeded() && !(saving && userSettings->IsSaveUnconfirmed()))
        return;

    if (!userSettings->IsSaveUnconfirmed())
        setApplicationReturnValue (1);

    if (std::exchange (quitSaveFailureTold, true))
        return;

    if (eventLoopRuns)
        Dialogs::Message (GetSaveFailedTitle (*userSettings, true), GetSaveFailedMessage (*userSettings, true));
    else
        std::fprintf (stderr, "%s\n", GetSaveFailedLine (*userSettings).toRawUTF8());
}

void TornavelApplication::shutdown()
{
    if (SingleInstance::Instance != nullptr)
        SingleInstance::Instance->StopListening();

    // The settings are written before the device closes: a closing that waits
    // for a server that does not answer must not cost them. Written again after it,
    // for whatever changed meanwhile.
    SaveSettingsForQuit (false);
    CloseMainWindow();
    SaveSettingsForQuit (false);
    settings.GetUserSettings()->onValuesLeftOut = nullptr;

    if (dialogs != nullptr && Dialogs::GetInstance() == dialogs.get())
        Dialogs::SetInstance (nullptr);

    dialogs.reset();
    juce::Desktop::setScreenSaverEnabled (true);
}

void TornavelApplication::CloseMainWindow()
{
    // A device that does not close in time is left behind (see AudioDevice), and
    // the program ends without it.
    if (mainWindow != nullptr)
        mainWindow->CloseAudioDevice (AudioDevice::quitWaitMs);

    mainWindow.reset();
}
} // namespace Work
