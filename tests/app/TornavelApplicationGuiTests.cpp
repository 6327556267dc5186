/*
 * Tests the application end to end: start and quit, where the settings file lands, how a later
 * start brings the window forward, and how failed, unconfirmed or partly kept saves are reported.
 * ScopedConfigHome moves XDG_CONFIG_HOME (or HOME) into a temporary folder, so the default
 * settings folder the application opens lies inside it. ScriptedDialogs records every question and
 * message and supplies scripted answers, so the tests can count exactly what the user would be
 * told. FailingFolderFlushes swaps FileReplacer's flush hook so that only folder flushes fail. The
 * SavingApplicationTest fixture builds these in order, then starts the application in SetUp.
 */
#include "app/MinimisingWindowManager.h"
#include "app/application/TornavelApplication.h"
#include "app/process/SingleInstance.h"
#include "core/FileReplacer.h"
#include "core/SafeXml.h"
#include "midi/MidiGuiManager.h"
#include "midi/MidiTexts.h"
#include "support/ScopedNoReadOverride.h"
#include "support/ScriptedDialogs.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/settings/MainSettings.h"
#include "ui/settings/SettingsNotices.h"
#include "ui/window/MainAppWindow.h"
#include "ui/window/WindowStart.h"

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
    // Goes through the String constructor to the const char* one, so a File and a path string set
    // the variable the same way.
    explicit ScopedConfigHome (const juce::File& folder) : ScopedConfigHome (folder.getFullPathName()) {}

    /** The variable as written, or unset when null. */
    explicit ScopedConfigHome (const char* value, const char* variable = "XDG_CONFIG_HOME") :
        name (variable), previous (std::getenv (variable))
    {
        // The text is copied into saved because the pointer getenv gave may no longer be valid
        // once setenv or unsetenv runs; hadPrevious keeps an unset variable apart from an empty
        // one.
        hadPrevious = previous != nullptr;
        if (hadPrevious)
            saved = previous;
        // A null value unsets the variable, which the configuration-folder test uses to make the
        // lookup fall back to HOME.
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    explicit ScopedConfigHome (const juce::String& value) : ScopedConfigHome (value.toRawUTF8()) {}

    // Restores the variable as it was before, or unsets it again. Nested guards unwind in reverse
    // order, so each restores what the one before it had set.
    ~ScopedConfigHome()
    {
        if (hadPrevious)
            setenv (name, saved.c_str(), 1);
        else
            unsetenv (name);
    }

    // Points at the caller's text, which must outlive the guard because the destructor uses it
    // again.
    const char* name;
    // Only the constructor reads this pointer; the destructor uses the copy in saved.
    const char* previous;
    bool hadPrevious = false;
    std::string saved;
};

/** Starts the application and waits until its device has opened, or its box that
    none could be: the opening follows the server check, which can take a tick or
    more on a loaded machine. */
void Initialise (TornavelApplication& application)
{
    // An empty command line: a plain start with no arguments.
    application.initialise ({});

    if (auto* window = application.GetMainWindow())
        GuiTest::WaitForTheDevice (*window);
}

TEST (TornavelApplicationTest, StartsWithItsWindowAndShutsDownWritingTheSettingsFile)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    // XDG_CONFIG_HOME now points at the temporary folder, so the settings file and anything
    // written beside it stay inside it.
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;

    {
        TornavelApplication application;
        EXPECT_EQ (application.getApplicationVersion(), application.getApplicationName());
        // The framework's check is off: main keeps to one copy per user.
        EXPECT_TRUE (application.moreThanOneInstanceAllowed());
        // The default settings folder follows the variable into the temporary folder.
        EXPECT_TRUE (juce::File (MainSettings::GetDefaultSettingsFolderName()).isAChildOf (folder));

        Initialise (application);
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

        // Shutdown is what closes the window, clears MainAppWindow::Instance and writes the
        // settings.
        application.shutdown();
        EXPECT_EQ (application.GetMainWindow(), nullptr);
        EXPECT_EQ (MainAppWindow::Instance, nullptr);
    }

    // The search is not recursive: exactly one file means the saved settings stand in the folder
    // with nothing else left beside them.
    auto files =
        juce::File (MainSettings::GetDefaultSettingsFolderName()).findChildFiles (juce::File::findFiles, false);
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
    // Cut-off XML that would set inputThru if it were read in part.
    const juce::String garbage ("<PROPERTIES><VALUE name=\"inputThru\" val=\"Yes\"/><VALUE name=");

    const auto settingsFile = MainSettings().GetUserSettings()->GetFile();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile.replaceWithText (garbage));

    {
        TornavelApplication application;
        Initialise (application);
        ASSERT_NE (application.GetMainWindow(), nullptr);
        // The setting stays at its default, so nothing was taken from the broken file.
        EXPECT_FALSE (MainSettings::Instance->GetState (MainSettings::inputThru));

        // The unreadable file is kept byte for byte under another name, and that name appears in a
        // message.
        const auto kept = MainSettings::Instance->GetKeptUnreadableFile();
        EXPECT_EQ (kept.loadFileAsString(), garbage);
        // (A machine without a sound card adds the device's message.)
        EXPECT_TRUE (dialogs.messages.joinIntoString ("\n").contains (kept.getFullPathName()));
        application.shutdown();
    }

    // Shutdown writes a fresh, parseable file where the broken one stood.
    EXPECT_TRUE (juce::XmlDocument::parse (settingsFile) != nullptr);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, ABindingOfOneRunSurvivesTheNextStartAndQuit)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;
    constexpr int noteOn60 = 0x903c00;

    // Each call runs a whole start, a shutdown and a settings write; an ASSERT inside returns only
    // from this lambda.
    auto run = [] (std::function<void (MidiCommands::MidiGuiManager&)> withBindings)
    {
        TornavelApplication application;
        Initialise (application);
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
    // The second run loads the binding and saves again, and the file must come out byte for byte
    // the same.
    EXPECT_EQ (settingsFile.loadFileAsString(), written);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, ALaterStartBringsTheWindowBackToTheFrontAndIsToldOnceItIsThere)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;
    const auto lockFolder = folder.getChildFile ("lock");

    // The lock is held in a folder of its own before the application starts, as the program's main
    // would hold it, so the later starts below find it taken.
    SingleInstance instance (lockFolder);
    ASSERT_TRUE (instance.IsFirst());

    TornavelApplication application;
    Initialise (application);
    auto* window = application.GetMainWindow();
    ASSERT_NE (window, nullptr);

    // Minimising needs a window manager; this one does only that, for this window.
    Testing::MinimisingWindowManager windowManager (window->getWindowHandle());
    ASSERT_TRUE (windowManager.IsConnected());
    // Lets the test window manager handle its events on each poll, so minimise and restore
    // requests are carried out while messages are dispatched.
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
    // A window at the origin, brought to the front on each pass so that the program's window is
    // behind it.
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
            // Waits up to five seconds until the window manager has actually hidden the window.
            ASSERT_TRUE (dispatchUntil ([window] { return window->isMinimised() && !window->isShowing(); }, 5000));
        }

        // Lets pending events settle before the counter is cleared, so only the bring-to-front the
        // wake causes is counted.
        GuiTest::DispatchMessages (100);
        watcher.broughtToFront = 0;

        // The later start waits for the answer, which the event loop here gives.
        SingleInstance later (lockFolder);
        ASSERT_FALSE (later.IsFirst());
        // WakeRunningCopy blocks until it is answered, so it runs on another thread; on the
        // message thread the listener that answers could not run until the wait had ended. The
        // dispatch waits twice the answer timeout so it outlasts the wake's own wait.
        auto answered = std::async (std::launch::async,
                                    [&later] { return later.WakeRunningCopy (SingleInstance::answerTimeoutMs); });
        EXPECT_TRUE (
            dispatchUntil ([&] { return answered.wait_for (std::chrono::seconds (0)) == std::future_status::ready; },
                           2 * SingleInstance::answerTimeoutMs));
        EXPECT_TRUE (answered.get());
        EXPECT_GT (watcher.broughtToFront, 0);
        // After the wake the window must be restored from minimised and showing again.
        EXPECT_TRUE (dispatchUntil ([window] { return !window->isMinimised() && window->isShowing(); }, 5000));
    }

    window->removeComponentListener (&watcher);
    application.shutdown();
    folder.deleteRecursively();
}

/** Folders cannot be flushed while it lives: every rename stays unconfirmed. */
struct FailingFolderFlushes
{
    // Replaces the process-wide flush hook; the destructor puts back whatever pointer stood there
    // before.
    FailingFolderFlushes() { FileReplacer::flushToDisk = &Flush; }
    ~FailingFolderFlushes() { FileReplacer::flushToDisk = previous; }

    static int Flush (int handle)
    {
        struct stat info;
        // Only folder handles fail, with EIO, through the comma expression; files still reach the
        // disk, so a renamed file's content is there but its folder entry stays unconfirmed.
        if (::fstat (handle, &info) == 0 && S_ISDIR (info.st_mode))
            return errno = EIO, -1;
        return ::fsync (handle);
    }

    // The default member initialiser runs before the constructor body, so the original hook is
    // saved before it is overwritten.
    int (*const previous) (int) = FileReplacer::flushToDisk;
};

/** The running program with a settings folder of its own, its messages scripted. */
class SavingApplicationTest : public ::testing::Test
{
protected:
    // The members are built in declaration order, so the configuration variable is set before the
    // application exists, and the application is destroyed before the variable is restored.
    void SetUp() override
    {
        Initialise (application);
        ASSERT_NE (application.GetMainWindow(), nullptr);
        userSettings = MainSettings::Instance->GetUserSettings();
    }

    const juce::File folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home { folder };
    Testing::ScriptedDialogs dialogs;
    TornavelApplication application;
    SettingsFile* userSettings = nullptr;
};

TEST_F (SavingApplicationTest, ASaveThatFailsIsToldOnceWhileRunningAndAgainAtTheQuitWithStatusOne)
{
    const auto settingsFolder = userSettings->GetFile().getParentDirectory().getFullPathName();
    // 0500 keeps reading and search but takes away write, so a save into the folder fails with
    // EACCES; 0700 gives write back.
    const auto lockFolder = [&settingsFolder] (bool locked)
    { return ::chmod (settingsFolder.toRawUTF8(), locked ? 0500 : 0700) == 0; };
    dialogs.messages.clear();

    {
        // Also for root: the permissions are what they say.
        Testing::ScopedNoReadOverride noOverride;
        ASSERT_TRUE (lockFolder (true));

        // The save a second after a change.
        userSettings->setValue ("take", 1);
        // The timed save after a change fails and tells the user once.
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return !dialogs.messages.isEmpty(); }));
        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_EQ (dialogs.messages[0],
                   GetSaveFailedTitle (*userSettings, false) + GetSaveFailedMessage (*userSettings, false));
        EXPECT_TRUE (dialogs.messages[0].contains (std::strerror (EACCES)));

        // Fail, succeed, fail: the success in between resets the told state, so the second failure
        // tells again and the count goes from 1 to 2.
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
        EXPECT_EQ (dialogs.messages[2],
                   GetSaveFailedTitle (*userSettings, true) + GetSaveFailedMessage (*userSettings, true));
        EXPECT_EQ (application.getApplicationReturnValue(), 1);
        // Write is given back before shutdown, which then adds no message.
        ASSERT_TRUE (lockFolder (false));
    }

    application.shutdown();
    EXPECT_EQ (dialogs.messages.size(), 3);
    folder.deleteRecursively();
}

TEST_F (SavingApplicationTest, ASaveWhoseFolderFlushFailsIsToldAsSavedAndTheQuitEndsWithStatusZero)
{
    const auto file = userSettings->GetFile();
    // The quit wording is taken here, before any flush has failed, so the alert later can be
    // checked not to hold it.
    const auto changesLost = GetSaveFailedMessage (*userSettings, true);
    dialogs.messages.clear();

    // Folder flushes fail for the rest of the test; the hook is put back when the test ends.
    const FailingFolderFlushes failing;

    // Checks that the given message tells the changes were saved, names EIO and speaks of no loss.
    const auto told = [&] (int message, bool atQuit)
    {
        ASSERT_GT (dialogs.messages.size(), message);
        const auto text = dialogs.messages[message];
        EXPECT_EQ (text, GetSaveFailedTitle (*userSettings, atQuit) + GetSaveFailedMessage (*userSettings, atQuit));
        EXPECT_TRUE (text.contains ("were saved")) << text;
        EXPECT_TRUE (text.contains (std::strerror (EIO))) << text;
        EXPECT_FALSE (text.contains ("lost")) << text;
        EXPECT_FALSE (text.contains ("cannot be saved")) << text;
    };

    // The save a second after a change: the file holds it, and nothing waits to be saved.
    userSettings->setValue ("take", 1);
    EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return !dialogs.messages.isEmpty(); }));
    told (0, false);
    // An unconfirmed save counts as written: the file holds the value and nothing is left to save.
    EXPECT_TRUE (userSettings->IsSaveUnconfirmed());
    EXPECT_FALSE (userSettings->NeedsSaving());
    EXPECT_TRUE (file.loadFileAsString().contains ("take"));

    // Told once while it stays so.
    userSettings->setValue ("take", 2);
    // A save returns true while flushes keep failing, and the user is not told again while the
    // state lasts.
    EXPECT_TRUE (userSettings->SaveIfNeeded());
    GuiTest::DispatchMessages();
    EXPECT_EQ (dialogs.messages.size(), 1);

    // The quit: told as saved, in an alert and on the terminal, and status 0.
    userSettings->setValue ("take", 3);
    // The quit tells the user again with the quit wording, but the exit status stays 0, unlike the
    // EACCES case.
    application.SaveSettingsForQuit (true);
    told (1, true);
    EXPECT_EQ (application.getApplicationReturnValue(), 0);
    EXPECT_TRUE (GetSaveFailedLine (*userSettings).contains ("could not confirm"));
    EXPECT_FALSE (GetSaveFailedLine (*userSettings).contains ("lost"));
    EXPECT_FALSE (dialogs.messages[1].contains (changesLost));

    application.shutdown();
    EXPECT_EQ (application.getApplicationReturnValue(), 0);
    EXPECT_EQ (dialogs.messages.size(), 2);
    // A fresh read of the folder finds 3, the value the quit's save wrote.
    EXPECT_EQ (MainSettings (file.getParentDirectory()).GetUserSettings()->getIntValue ("take"), 3);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, AnUnconfirmedFlushAtAFirstStartIsNotCountedAsToldSoTheNextOneIs)
{
    const auto folder = GuiTest::MakeTempFolder ("tornavel-config");
    ScopedConfigHome home (folder);
    Testing::ScriptedDialogs dialogs;
    // The folder as the lock made it at the start, before the settings.
    ASSERT_TRUE (folder.getChildFile ("Tornavel").createDirectory().wasOk());
    const FailingFolderFlushes failing;

    {
        // The write check of the first start saves the new file before any alert exists.
        TornavelApplication application;
        Initialise (application);
        ASSERT_NE (application.GetMainWindow(), nullptr);
        auto* userSettings = MainSettings::Instance->GetUserSettings();
        // That first save is already unconfirmed before any alert could be shown, so it has not
        // been counted as told.
        EXPECT_TRUE (userSettings->IsSaveUnconfirmed());
        GuiTest::DispatchMessages();
        // Messages up to here, such as a device message, are counted and left out of the check.
        const auto before = dialogs.messages.size();

        userSettings->setValue ("take", 1);
        EXPECT_TRUE (userSettings->SaveIfNeeded());
        // The first save after the start is the one that tells, because the earlier one was never
        // counted as told.
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return dialogs.messages.size() > before; }));
        ASSERT_EQ (dialogs.messages.size(), before + 1);
        EXPECT_TRUE (dialogs.messages[before].contains ("were saved")) << dialogs.messages[before];

        // And once only.
        userSettings->setValue ("take", 2);
        EXPECT_TRUE (userSettings->SaveIfNeeded());
        GuiTest::DispatchMessages();
        EXPECT_EQ (dialogs.messages.size(), before + 1);
        application.shutdown();
    }

    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, TheSettingsAreWhereTheSystemOpensTheConfigurationFolderAsWritten)
{
    const auto base = GuiTest::MakeTempFolder ("tornavel-home");
    ASSERT_TRUE (base.getChildFile ("dotfiles/sub").createDirectory().wasOk());
    ASSERT_TRUE (base.getChildFile ("home").createDirectory().wasOk());
    // home/link points to dotfiles/sub, so for the system home/link/.. is dotfiles, while dropping
    // "link/.." as text would give home.
    ASSERT_EQ (::symlink ("../dotfiles/sub", base.getChildFile ("home/link").getFullPathName().toRawUTF8()), 0);
    const auto path = base.getFullPathName();

    struct Case
    {
        const char* shape;
        juce::String configHome; ///< unset when empty
        juce::String home;
        const char* opened; ///< relative to base
    };
    // For example path/home/link/../cfg opens dotfiles/cfg through the link; read as text it would
    // be home/cfg, which must not appear.
    const Case cases[] = {
        { "XDG_CONFIG_HOME through a linked folder and ..", path + "/home/link/../cfg", path + "/home",
          "dotfiles/cfg/Tornavel/Tornavel.settings" },
        { "HOME through a linked folder and ..",
          {},
          path + "/home/link/..",
          "dotfiles/.config/Tornavel/Tornavel.settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        // An empty configHome unsets XDG_CONFIG_HOME, so the lookup takes HOME and adds .config.
        ScopedConfigHome configHome (c.configHome.isEmpty() ? nullptr : c.configHome.toRawUTF8());
        ScopedConfigHome home (c.home.toRawUTF8(), "HOME");
        const auto opened = base.getChildFile (c.opened);

        {
            // The single-copy lock goes into the same folder.
            SingleInstance instance (MainSettings::GetDefaultSettingsFolderName());
            EXPECT_TRUE (instance.IsFirst());
            // The lock file is made beside the settings file, in the folder the system opened.
            EXPECT_TRUE (opened.getSiblingFile ("instance.lock").existsAsFile());

            MainSettings settings;
            EXPECT_EQ (settings.GetUserSettings()->GetFile(), opened);
            settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
            GuiTest::DispatchMessages();
            // The change is dispatched first and then saved, so the value reaches the opened file.
            settings.Save();
        }

        // Reading the opened folder directly and through the default lookup both find the value,
        // so both name the same folder.
        EXPECT_TRUE (MainSettings (opened.getParentDirectory()).GetState (MainSettings::inputThru));
        EXPECT_TRUE (MainSettings().GetState (MainSettings::inputThru));
        // Where the variables lead by their text alone.
        EXPECT_FALSE (base.getChildFile ("home/cfg").exists());
        EXPECT_FALSE (base.getChildFile ("home/.config").exists());
    }

    base.deleteRecursively();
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
        Initialise (application);
        ASSERT_NE (application.GetMainWindow(), nullptr);
        auto* manager = application.GetMainWindow()->GetMidiGuiManager();
        auto& settings = *MainSettings::Instance;
        auto* userSettings = settings.GetUserSettings();
        // Exports a readable file and saves, so the settings start out with nothing waiting to be
        // saved.
        ASSERT_TRUE (manager->ExportAssociationsToFile (plain));
        ASSERT_TRUE (userSettings->SaveIfNeeded());

        // A name with the bytes ED A0 80, as the file chooser lists it.
        const auto badName = bindings.getFullPathName().toStdString() + "/bad\xED\xA0\x80.midimap";
        // rename keeps the raw bytes of the name, and the listing gives the file as the chooser
        // would offer it.
        ASSERT_EQ (::rename (plain.getFullPathName().toRawUTF8(), badName.c_str()), 0);
        const auto listed = bindings.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (listed.size(), 1);
        dialogs.answers = { Dialogs::yes };
        dialogs.files = { listed[0] };
        dialogs.messages.clear();
        manager->ImportAssociations();
        // The import itself works and stores the listed path, without any message yet.
        ASSERT_EQ (userSettings->getValue (MidiCommands::Texts::LastFileKey()), listed[0].getFullPathName());
        EXPECT_TRUE (dialogs.messages.isEmpty());

        // An option changed afterwards, as the options dialog does when it closes.
        settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
        GuiTest::DispatchMessages();
        // The next save can't store the name; it leaves that value out, keeps saving the rest and
        // tells the user once.
        settings.Save();
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return !dialogs.messages.isEmpty(); }));
        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_TRUE (dialogs.messages[0].startsWith (GetValuesLeftOutTitle()));
        EXPECT_TRUE (
            dialogs.messages[0].contains (GetSettingName (settings, MidiCommands::Texts::LastFileKey()) + ": "));
        // Words the user can act on: rename the file and import it again.
        EXPECT_FALSE (dialogs.messages[0].contains (SafeXml::Describe (SafeXml::Problem::notXml)));
        EXPECT_TRUE (dialogs.messages[0].contains ("name holds characters")) << dialogs.messages[0];
        EXPECT_TRUE (dialogs.messages[0].contains ("rename it and import it again")) << dialogs.messages[0];
        EXPECT_TRUE (dialogs.messages[0].contains ("itself worked")) << dialogs.messages[0];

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
        // The quit's save tells it before the end; a left-out value does not count as a failed
        // save, so the status stays 0.
        EXPECT_EQ (dialogs.messages.size(), 2);
        application.shutdown();
        GuiTest::DispatchMessages();
        EXPECT_EQ (dialogs.messages.size(), 2);
        EXPECT_EQ (application.getApplicationReturnValue(), 0);
    }

    // The reread file has no problem and keeps both options; the stored last-file path is still
    // the plain file's, as neither bad name was written.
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
    // A plain file stands where the settings folder's parent should be, so the folder can't be
    // made and the write check must fail.
    ASSERT_TRUE (blocker.replaceWithText ("a file where the settings folder should be"));

    {
        MainSettings settings (blocker.getChildFile ("settings"));
        // The failed check tells the user once.
        EXPECT_FALSE (TestSettingsWriteAccess (settings.GetUserSettings()));
        EXPECT_EQ (dialogs.messages.size(), 1);
    }

    const auto folder = GuiTest::MakeTempFolder ("tornavel-writable");
    {
        MainSettings settings (folder);
        // A writable folder passes the check and adds no message, so the count stays at one.
        EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));
        EXPECT_EQ (dialogs.messages.size(), 1);
    }

    scratch.deleteRecursively();
    folder.deleteRecursively();
}
} // namespace
} // namespace Work
