/*
 * Checks that the application opens its main window, stays running when the quit question is
 * answered no, and removes its window on shutdown while writing one settings file. It also checks
 * that a settings folder which cannot be created is reported once. ScopedConfigHome sends
 * XDG_CONFIG_HOME to a temporary folder, so the settings never touch the real user's files.
 */
#include "ui/JuceGuiEnvironment.h"
#include "support/ScriptedDialogs.h"
#include "ui/app/MainAppWindow.h"
#include "ui/app/MainSettings.h"
#include "ui/app/TornavelApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Work
{
namespace
{
/** Points the user's configuration folder at a temporary one for the test's life. */
struct ScopedConfigHome
{
    // The pointer from getenv can be invalidated by the setenv below, so its text is copied into
    // saved before the variable is overwritten.
    explicit ScopedConfigHome (const juce::File& folder) : previous (std::getenv ("XDG_CONFIG_HOME"))
    {
        hadPrevious = previous != nullptr;
        if (hadPrevious)
            saved = previous;
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    // Puts back the earlier value, or removes the variable if there was none, so later tests see
    // the environment unchanged.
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
        EXPECT_FALSE (application.moreThanOneInstanceAllowed());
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

    // The application has been destroyed at the closing brace; exactly one file must remain, and
    // it must hold the window-state entry.
    auto files = MainSettings::GetDefaultSettingsFolder().findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    auto xml = juce::XmlDocument::parse (files[0]);
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("name", MainAppWindow::GetWindowStateKey()), nullptr);
    folder.deleteRecursively();
}

TEST (TornavelApplicationTest, ASettingsFileThatCannotBeWrittenIsReported)
{
    Testing::ScriptedDialogs dialogs;
    const auto scratch = GuiTest::MakeTempFolder ("tornavel-blocker");
    const auto blocker = scratch.getChildFile ("blocker");
    // A plain file at this path means blocker/settings can never be created as a folder.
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
        // A writable folder adds no message, so the count stays at the one from the blocked case.
        EXPECT_EQ (dialogs.messages.size(), 1);
    }

    scratch.deleteRecursively();
    folder.deleteRecursively();
}
} // namespace
} // namespace Work
