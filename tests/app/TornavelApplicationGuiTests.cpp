#include "ui/JuceGuiEnvironment.h"
#include "support/ScopedNoReadOverride.h"
#include "support/ScriptedDialogs.h"
#include "midi/MidiGuiManager.h"
#include "ui/window/MainAppWindow.h"
#include "ui/settings/MainSettings.h"
#include "app/process/SingleInstance.h"
#include "app/application/TornavelApplication.h"
#include "ui/settings/SettingsNotices.h"
#include "midi/MidiTexts.h"
#include "core/SafeXml.h"
#include "app/MinimisingWindowManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>

namespace Work
{
namespace
{
/** Points the user's configuration folder at a temporary one for the test's life. */
struct ScopedConfigHome
{
    explicit ScopedConfigHome (const juce::File& folder) : previous (std::getenv ("XDG_CONFIG_HOME"))
    {
        hadPrevious = previous != nullptr;
        if (hadPrevious)
            saved = previous;
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedConfigHome()
    {
        if (hadPrevious)
            setenv ("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }

    const char* previous;
    bool hadPrevious = false;
    std::string saved;
};

TEST (TornavelApplicationTest, StartsWithItsWindowAndShutsDownWritingTheSettingsFile)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;

    {
        TornavelApplication application;
        EXPECT_EQ (application.getApplicationVersion(), application.getApplicationName());
        // The framework's check is off: main keeps to one copy per user.
        EXPECT_TRUE (application.moreThanOneInstanceAllowed());
        EXPECT_TRUE (MainSettings::GetDefaultSettingsFolder().isAChildOf (folder));

        application.initialise ({});
        ASSERT_NE (application.GetMainWindow(), nullptr);
        EXPECT_EQ (MainAppWindow::Instance, application.GetMainWindow());
        EXPECT_TRUE (application.GetMainWindow()->isVisible());

        // Quit answered no or cancel: the program runs on.
        dialogs.answers = { Dialogs::no };
        application.systemRequestedQuit();
        application.systemRequestedQuit();
        ASSERT_EQ (dialogs.questions.size(), 2);
        EXPECT_EQ (dialogs.questions[1], GetQuitQuestionText());
        EXPECT_NE (application.GetMainWindow(), nullptr);

        application.shutdown();
        EXPECT_EQ (application.GetMainWindow(), nullptr);
        EXPECT_EQ (MainAppWindow::Instance, nullptr);
    }

    auto files = MainSettings::GetDefaultSettingsFolder().findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    auto xml = juce::XmlDocument::parse (files[0]);
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("name", MainAppWindow::GetWindowStateKey()), nullptr);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, AnUnreadableSettingsFileIsNamedInAMessageAndTheProgramStartsWithDefaults)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;
    const juce::String garbage ("<PROPERTIES><VALUE name=\"inputThru\" val=\"Yes\"/><VALUE name=");

    const auto settingsFile = MainSettings().GetUserSettings()->GetFile();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile.replaceWithText (garbage));

    {
        TornavelApplication application;
        application.initialise ({});
        ASSERT_NE (application.GetMainWindow(), nullptr);
        EXPECT_FALSE (MainSettings::Instance->GetState (MainSettings::inputThru));

        const auto kept = MainSettings::Instance->GetKeptUnreadableFile();
        EXPECT_EQ (kept.loadFileAsString(), garbage);
        // (A machine without a sound card adds the device's message.)
        EXPECT_TRUE (dialogs.messages.joinIntoString ("\n").contains (kept.getFullPathName()));
        application.shutdown();
    }

    EXPECT_TRUE (juce::XmlDocument::parse (settingsFile) != nullptr);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, ABindingOfOneRunSurvivesTheNextStartAndQuit)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;
    constexpr int noteOn60 = 0x903c00;

    auto run = [] (std::function<void (MidiCommands::MidiGuiManager&)> withBindings)
    {
        TornavelApplication application;
        application.initialise ({});
        auto* manager = application.GetMainWindow()->GetMidiGuiManager();
        ASSERT_NE (manager, nullptr);
        ASSERT_FALSE (manager->GetCommandListeners().isEmpty());
        withBindings (*manager);
        application.shutdown();
    };

    run ([] (MidiCommands::MidiGuiManager& manager)
         { manager.AddCommandAssociation (noteOn60, manager.GetCommandListeners()[0], true); });
    const auto settingsFile = MainSettings().GetUserSettings()->GetFile();
    const auto written = settingsFile.loadFileAsString();

    run ([] (MidiCommands::MidiGuiManager& manager)
         { EXPECT_EQ (manager.GetCommandKeys (manager.GetCommandListeners()[0]), juce::Array<int> { noteOn60 }); });
    EXPECT_EQ (settingsFile.loadFileAsString(), written);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, ALaterStartBringsTheWindowBackToTheFrontAndIsToldOnceItIsThere)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;
    const auto lockFolder = folder.getChildFile ("lock");

    SingleInstance instance (lockFolder);
    ASSERT_TRUE (instance.IsFirst());

    TornavelApplication application;
    application.initialise ({});
    auto* window = application.GetMainWindow();
    ASSERT_NE (window, nullptr);

    // Minimising needs a window manager; this one does only that, for this window.
    Testing::MinimisingWindowManager windowManager (window->getWindowHandle());
    ASSERT_TRUE (windowManager.IsConnected());
    auto dispatchUntil = [&windowManager] (auto done, int timeoutMs)
    {
        return GuiTest::DispatchMessagesUntil (
            [&]
            {
                windowManager.HandleEvents();
                return done();
            },
            timeoutMs);
    };

    // Another window in front of the program's.
    juce::DocumentWindow other ("other", juce::Colours::black, 0);
    other.setBounds (0, 0, 200, 200);
    other.setVisible (true);

    // Without a window manager the X stacking is not observable, and late X events
    // may reorder the desktop list at any time: watch the request itself.
    struct FrontWatcher : juce::ComponentListener
    {
        int broughtToFront = 0;
        void componentBroughtToFront (juce::Component&) override { ++broughtToFront; }
    } watcher;
    window->addComponentListener (&watcher);

    for (const bool minimised : { false, true })
    {
        SCOPED_TRACE (minimised ? "minimised" : "behind another window");
        other.toFront (true);

        if (minimised)
        {
            window->setMinimised (true);
            ASSERT_TRUE (dispatchUntil ([window] { return window->isMinimised() && !window->isShowing(); }, 5000));
        }

        GuiTest::DispatchMessages (100);
        watcher.broughtToFront = 0;

        // The later start waits for the answer, which the event loop here gives.
        SingleInstance later (lockFolder);
        ASSERT_FALSE (later.IsFirst());
        auto answered = std::async (std::launch::async,
                                    [&later] { return later.WakeRunningCopy (SingleInstance::answerTimeoutMs); });
        EXPECT_TRUE (
            dispatchUntil ([&] { return answered.wait_for (std::chrono::seconds (0)) == std::future_status::ready; },
                           2 * SingleInstance::answerTimeoutMs));
        EXPECT_TRUE (answered.get());
        EXPECT_GT (watcher.broughtToFront, 0);
        EXPECT_TRUE (dispatchUntil ([window] { return !window->isMinimised() && window->isShowing(); }, 5000));
    }

    window->removeComponentListener (&watcher);
    application.shutdown();
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, ASaveThatFailsIsToldOnceWhileRunningAndAgainAtTheQuitWithStatusOne)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;

    TornavelApplication application;
    application.initialise ({});
    ASSERT_NE (application.GetMainWindow(), nullptr);
    auto* userSettings = MainSettings::Instance->GetUserSettings();
    const auto settingsFolder = userSettings->GetFile().getParentDirectory().getFullPathName();
    const auto lockFolder = [&settingsFolder] (bool locked)
    { return ::chmod (settingsFolder.toRawUTF8(), locked ? 0500 : 0700) == 0; };
    dialogs.messages.clear();

    {
        // Also for root: the permissions are what they say.
        Testing::ScopedNoReadOverride noOverride;
        ASSERT_TRUE (lockFolder (true));

        // The save a second after a change.
        userSettings->setValue ("take", 1);
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return !dialogs.messages.isEmpty(); }));
        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_EQ (dialogs.messages[0], GetSaveFailedTitle (false) + GetSaveFailedMessage (*userSettings, false));
        EXPECT_TRUE (dialogs.messages[0].contains (std::strerror (EACCES)));

        userSettings->setValue ("take", 2);
        EXPECT_FALSE (userSettings->SaveIfNeeded());
        ASSERT_TRUE (lockFolder (false));
        EXPECT_TRUE (userSettings->SaveIfNeeded());
        ASSERT_TRUE (lockFolder (true));
        userSettings->setValue ("take", 3);
        EXPECT_FALSE (userSettings->SaveIfNeeded());
        GuiTest::DispatchMessages();
        EXPECT_EQ (dialogs.messages.size(), 2);

        // The quit by the user: an alert before the end, and status 1.
        application.SaveSettingsForQuit (true);
        ASSERT_EQ (dialogs.messages.size(), 3);
        EXPECT_EQ (dialogs.messages[2], GetSaveFailedTitle (true) + GetSaveFailedMessage (*userSettings, true));
        EXPECT_EQ (application.getApplicationReturnValue(), 1);
        ASSERT_TRUE (lockFolder (false));
    }

    application.shutdown();
    EXPECT_EQ (dialogs.messages.size(), 3);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, AnImportedFileWhoseNameCannotBeStoredNeverStopsASaveAndIsToldOnce)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;
    const auto bindings = folder.getChildFile ("bindings");
    ASSERT_TRUE (bindings.createDirectory().wasOk());
    const auto plain = bindings.getChildFile ("plain.midimap");

    {
        TornavelApplication application;
        application.initialise ({});
        ASSERT_NE (application.GetMainWindow(), nullptr);
        auto* manager = application.GetMainWindow()->GetMidiGuiManager();
        auto& settings = *MainSettings::Instance;
        auto* userSettings = settings.GetUserSettings();
        ASSERT_TRUE (manager->ExportAssociationsToFile (plain));
        ASSERT_TRUE (userSettings->SaveIfNeeded());

        // A name with the bytes ED A0 80, as the file chooser lists it.
        const auto badName = bindings.getFullPathName().toStdString() + "/bad\xED\xA0\x80.midimap";
        ASSERT_EQ (::rename (plain.getFullPathName().toRawUTF8(), badName.c_str()), 0);
        const auto listed = bindings.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (listed.size(), 1);
        dialogs.answers = { Dialogs::yes };
        dialogs.files = { listed[0] };
        dialogs.messages.clear();
        manager->ImportAssociations();
        ASSERT_EQ (userSettings->getValue (MidiCommands::Texts::LastFileKey()), listed[0].getFullPathName());
        EXPECT_TRUE (dialogs.messages.isEmpty());

        // An option changed afterwards, as the options dialog does when it closes.
        settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
        GuiTest::DispatchMessages();
        settings.Save();
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return !dialogs.messages.isEmpty(); }));
        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_TRUE (dialogs.messages[0].startsWith (GetValuesLeftOutTitle()));
        EXPECT_TRUE (
            dialogs.messages[0].contains (GetSettingName (settings, MidiCommands::Texts::LastFileKey()) + ": "));
        EXPECT_TRUE (dialogs.messages[0].contains (SafeXml::Describe (SafeXml::Problem::notXml)));

        // Later saves say nothing more.
        settings.GetBoolItem (MainSettings::showResetMixButton)->GetValue() = "Shown";
        GuiTest::DispatchMessages();
        settings.Save();
        GuiTest::DispatchMessages();
        EXPECT_EQ (dialogs.messages.size(), 1);

        // Another name that cannot be kept, first met by the quit's save: told before the
        // end, and the status is 0.
        userSettings->setValue (MidiCommands::Texts::LastFileKey(),
                                listed[0].getFullPathName() + juce::String::charToString (0xDFFF));
        application.SaveSettingsForQuit (true);
        EXPECT_EQ (dialogs.messages.size(), 2);
        application.shutdown();
        GuiTest::DispatchMessages();
        EXPECT_EQ (dialogs.messages.size(), 2);
        EXPECT_EQ (application.getApplicationReturnValue(), 0);
    }

    MainSettings reread;
    EXPECT_EQ (reread.GetFileProblem(), juce::String());
    EXPECT_TRUE (reread.GetState (MainSettings::inputThru));
    EXPECT_TRUE (reread.GetState (MainSettings::showResetMixButton));
    EXPECT_EQ (reread.GetUserSettings()->getValue (MidiCommands::Texts::LastFileKey()), plain.getFullPathName());
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, ASettingsFileThatCannotBeWrittenIsReported)
{
    Testing::ScriptedDialogs dialogs;
    const auto scratch = GuiTest::MakeTempFolder ("tornavel-blocker");
    const auto blocker = scratch.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the settings folder should be"));

    {
        MainSettings settings (blocker.getChildFile ("settings"));
        EXPECT_FALSE (TestSettingsWriteAccess (settings.GetUserSettings()));
        EXPECT_EQ (dialogs.messages.size(), 1);
    }

    const auto folder = GuiTest::MakeTempFolder ("tornavel-writable");
    {
        MainSettings settings (folder);
        EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));
        EXPECT_EQ (dialogs.messages.size(), 1);
    }

    scratch.deleteRecursively();
    folder.deleteRecursively();
}
} // namespace
} // namespace Work
