// Starts the program itself, as a user would, with a settings folder of its own:
// without a display, and a second time while it runs.

#include "app/application/TornavelApplication.h"
#include "core/FolderListing.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/window/MainAppWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Work
{
namespace
{
/** One run of the program with its standard error in a file. */
class ProgramRun
{
public:
    /** Starts the program with the test's environment changed by changes; a
        variable mapped to nullptr is removed. Given a user, a test run by root starts
        it as that user (and that user's group alone). */
    ProgramRun (const juce::File& errorFile, const std::map<std::string, const char*>& changes,
                std::optional<uid_t> user = std::nullopt) :
        errors (errorFile)
    {
        std::map<std::string, std::string> variables;

        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text (*entry);
            const auto equals = text.find ('=');

            if (equals != std::string::npos)
                variables[text.substr (0, equals)] = text.substr (equals + 1);
        }

        for (const auto& [name, value] : changes)
        {
            if (value == nullptr)
                variables.erase (name);
            else
                variables[name] = value;
        }

        std::vector<std::string> texts;
        for (const auto& [name, value] : variables)
            texts.push_back (name + "=" + value);

        std::vector<char*> envp;
        for (auto& text : texts)
            envp.push_back (text.data());
        envp.push_back (nullptr);

        if (user.has_value() && ::geteuid() == 0)
        {
            StartAs (*user, envp.data());
            return;
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, errors.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = { const_cast<char*> (TORNAVEL_PROGRAM), nullptr };

        if (posix_spawn (&pid, TORNAVEL_PROGRAM, &actions, nullptr, argv, envp.data()) != 0)
            pid = 0;

        posix_spawn_file_actions_destroy (&actions);
    }

    ~ProgramRun()
    {
        if (IsRunning())
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    /** Forks and drops root's privileges before the program starts: no file
        permission is waived for it then. The program is opened first and run by its
        handle, since the user may not search the folders that hold the build. */
    void StartAs (uid_t user, char** envp)
    {
        const int program = ::open (TORNAVEL_PROGRAM, O_RDONLY | O_CLOEXEC);
        const int output = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
        const int errorHandle =
            ::open (errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid = ::fork();

        if (pid == 0)
        {
            const gid_t group = (gid_t) user;
            char* argv[] = { const_cast<char*> (TORNAVEL_PROGRAM), nullptr };

            if (::dup2 (output, 1) < 0 || ::dup2 (errorHandle, 2) < 0 || ::setgroups (1, &group) != 0 ||
                ::setgid (group) != 0 || ::setuid (user) != 0)
                ::_exit (127);

            ::fexecve (program, argv, envp);
            ::_exit (127);
        }

        ::close (program);
        ::close (output);
        ::close (errorHandle);
        pid = std::max<pid_t> (pid, 0);
    }

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }

    /** Sends the signal and waits for the end; false when the program had ended. */
    bool Kill (int signal)
    {
        if (!IsRunning())
            return false;

        kill (pid, signal);
        return WaitForExit (10000) >= 0;
    }

    /** The exit status once the program ended within timeoutMs, else -1. */
    int WaitForExit (int timeoutMs)
    {
        for (int waited = 0; pid > 0 && status < 0 && waited <= timeoutMs; waited += 20)
        {
            int result = 0;

            if (waitpid (pid, &result, WNOHANG) == pid)
                status = WIFEXITED (result) ? WEXITSTATUS (result) : 128 + WTERMSIG (result);
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return status;
    }

    bool IsRunning() { return pid > 0 && WaitForExit (0) < 0; }

    juce::StringArray ErrorLines() const
    {
        juce::StringArray lines;
        lines.addLines (errors.loadFileAsString().trimEnd());
        return lines;
    }

private:
    juce::File errors;
    pid_t pid = 0;
    int status = -1;
};

class ProgramStartTest : public ::testing::Test
{
protected:
    ~ProgramStartTest() override { folder.deleteRecursively(); }

    /** The environment of a user whose settings live in the test's folder; JACK is
        pointed at a server that does not exist. */
    std::map<std::string, const char*> User (const char* name)
    {
        const auto home = folder.getChildFile (name);
        texts.push_back (home.getFullPathName().toStdString());
        texts.push_back (home.getChildFile ("config").getFullPathName().toStdString());
        return { { "HOME", texts[texts.size() - 2].c_str() },
                 { "XDG_CONFIG_HOME", texts.back().c_str() },
                 { "JACK_DEFAULT_SERVER", "tornavel-no-such-server" },
                 { "JACK_NO_START_SERVER", "1" } };
    }

    juce::File SettingsFolder (const char* name) const
    {
        return folder.getChildFile (name).getChildFile ("config").getChildFile ("Tornavel");
    }

    /** True once the user's copy holds its lock: its settings folder has the wake-up
        FIFO. Waits while the copy runs, up to a bound that only a copy that never
        gets there reaches. */
    bool HoldsTheLock (const char* name, ProgramRun& run) const
    {
        const auto wakeFile = SettingsFolder (name).getChildFile ("instance.wake");

        for (int wait = 0; wait < 1000 && !wakeFile.exists() && run.IsRunning(); ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

        return wakeFile.exists();
    }

    /** True once the user's copy has shown its window: it answers a wake written
        into its FIFO by counting up the number at the start of its lock file. A
        loaded machine may take longer than a later start waits. */
    bool ShowsItsWindow (const char* name, ProgramRun& run) const
    {
        const auto lockFile = SettingsFolder (name).getChildFile ("instance.lock");
        const auto wakeFile = SettingsFolder (name).getChildFile ("instance.wake");
        bool woken = false;
        juce::MemoryBlock answers;

        for (int wait = 0; wait < 3000 && run.IsRunning(); ++wait)
        {
            // The FIFO can be written once the copy has opened it.
            if (!woken)
            {
                const int wake = open (wakeFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                woken = wake >= 0 && write (wake, "w", 1) == 1;

                if (wake >= 0)
                    close (wake);
            }

            if (woken && lockFile.loadFileAsData (answers) && answers.getSize() >= 4 &&
                answers.getBitRange (0, 32) != 0)
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return false;
    }

    juce::File folder = GuiTest::MakeTempFolder ("tornavel-start");
    std::vector<std::string> texts;
};

TEST_F (ProgramStartTest, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusOne)
{
    struct Case
    {
        const char* name;
        const char* display;
    };

    for (auto c : { Case { "unset", nullptr }, Case { "empty", "" }, Case { "no server there", ":9731" } })
    {
        SCOPED_TRACE (c.name);
        auto environment = User ("user");
        environment["DISPLAY"] = c.display;
        ProgramRun run (folder.getChildFile ("errors.txt"), environment);
        ASSERT_TRUE (run.Started());

        EXPECT_EQ (run.WaitForExit (10000), 1);
        EXPECT_EQ (run.ErrorLines(), juce::StringArray (GetNoDisplayText (c.display)));
        EXPECT_FALSE (SettingsFolder ("user").exists());
    }
}

TEST_F (ProgramStartTest, ASettingsFolderWhoseNameIsNotTextIsRefusedWithNothingMadeOrMoved)
{
    // Each name once led elsewhere: the overlong NUL cut the name at the user's file,
    // the overlong '/' made a folder "w", FF FE became other bytes.
    struct Case
    {
        const char* name;
        const char* variable;
        std::string tail; ///< after the user's folder
        const char* shown;
    };
    const Case cases[] = {
        { "XDG_CONFIG_HOME with an overlong NUL", "XDG_CONFIG_HOME", "/notes\xC0\x80tail", "notes\\xC0\\x80tail" },
        { "XDG_CONFIG_HOME with FF FE", "XDG_CONFIG_HOME", "/v\xFF\xFE", "v\\xFF\\xFE" },
        { "XDG_CONFIG_HOME with an overlong '/'", "XDG_CONFIG_HOME", "/w\xC0\xAF", "w\\xC0\\xAF" },
        { "HOME with a cut-off sequence", "HOME", "/home\xE2\x82", "home\\xE2\\x82" },
    };

    const auto user = folder.getChildFile ("user");
    const auto notes = user.getChildFile ("notes");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        user.deleteRecursively();
        ASSERT_TRUE (user.createDirectory().wasOk());
        ASSERT_TRUE (notes.replaceWithText ("the user's own notes"));

        auto environment = User ("user");
        const auto value = user.getFullPathName().toStdString() + c.tail;
        environment[c.variable] = value.c_str();
        if (std::string (c.variable) == "HOME")
            environment["XDG_CONFIG_HOME"] = nullptr;

        ProgramRun run (folder.getChildFile ("errors.txt"), environment);
        ASSERT_TRUE (run.Started());
        EXPECT_EQ (run.WaitForExit (10000), 1);

        // One line that names the variable and shows its bytes escaped.
        const auto lines = run.ErrorLines();
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (c.variable));
        EXPECT_TRUE (lines[0].contains (user.getFullPathName() + "/" + c.shown)) << lines[0];

        // Nothing made, nothing moved (listed as raw names: a wrong one may not be text).
        int error = 0;
        const auto entries = FolderListing::List (user.getFullPathName(), error);
        ASSERT_EQ (entries.size(), 1);
        EXPECT_EQ (entries[0].name, "notes");
        EXPECT_EQ (notes.loadFileAsString(), "the user's own notes");
    }
}

TEST_F (ProgramStartTest, ACopyKilledOutrightLeavesNoLockBehindAndAnUnsafeFolderStopsTheStart)
{
    // A copy listens once its wake-up FIFO has a reader (opening it to write then works).
    const auto wakeFile = SettingsFolder ("user").getChildFile ("instance.wake");
    auto listens = [&wakeFile]
    {
        const int handle = open (wakeFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle >= 0)
            close (handle);
        return handle >= 0;
    };
    auto waitUntilListening = [&listens] (ProgramRun& run)
    {
        for (int wait = 0; wait < 500 && !listens() && run.IsRunning(); ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return listens();
    };

    {
        ProgramRun killed (folder.getChildFile ("killed.txt"), User ("user"));
        ASSERT_TRUE (waitUntilListening (killed));
        ASSERT_TRUE (killed.Kill (SIGKILL));
    }

    // Its files are left behind; the next start takes over all the same.
    ASSERT_TRUE (wakeFile.exists());
    ASSERT_FALSE (listens());
    ProgramRun next (folder.getChildFile ("next.txt"), User ("user"));
    EXPECT_TRUE (waitUntilListening (next));
    EXPECT_TRUE (next.IsRunning());
    EXPECT_FALSE (next.ErrorLines().contains (GetAlreadyRunningText (false)));
    EXPECT_FALSE (next.ErrorLines().contains (GetAlreadyRunningText (true)));

    // A settings folder that others can write: one line, status 1, nothing made in it.
    const auto shared = SettingsFolder ("shared");
    ASSERT_TRUE (shared.createDirectory().wasOk());
    ASSERT_EQ (chmod (shared.getFullPathName().toRawUTF8(), 0777), 0);
    ProgramRun refused (folder.getChildFile ("refused.txt"), User ("shared"));
    EXPECT_EQ (refused.WaitForExit (10000), 1);
    ASSERT_EQ (refused.ErrorLines().size(), 1);
    EXPECT_TRUE (refused.ErrorLines()[0].contains (shared.getFullPathName()));
    EXPECT_EQ (shared.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ProgramStartTest, SigtermAndSighupQuitAsSigintDoesAndSaveTheSettings)
{
    for (auto signal : { SIGTERM, SIGHUP, SIGINT })
    {
        SCOPED_TRACE (strsignal (signal));
        folder.getChildFile ("user").deleteRecursively();
        const auto settingsFile = SettingsFolder ("user").getChildFile ("Tornavel.settings");
        ProgramRun run (folder.getChildFile ("errors.txt"), User ("user"));

        // The write check at the start makes the file; the window state comes at the quit.
        for (int wait = 0; wait < 1000 && !settingsFile.existsAsFile() && run.IsRunning(); ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

        ASSERT_TRUE (settingsFile.existsAsFile());
        EXPECT_TRUE (run.Kill (signal));
        EXPECT_EQ (run.WaitForExit (0), 0);
        EXPECT_TRUE (settingsFile.loadFileAsString().contains (MainAppWindow::GetWindowStateKey()));
        EXPECT_FALSE (SettingsFolder ("user").getChildFile ("instance.wake").exists());
        // (The audio libraries may have their say on the terminal; the program has none.)
        EXPECT_FALSE (run.ErrorLines().joinIntoString ("\n").contains (settingsFile.getFullPathName()));
    }
}

TEST_F (ProgramStartTest, ASaveThatFailsAtASignalQuitIsToldOnTheTerminalWithStatusOne)
{
    // The settings file is a link into a folder that is taken away while the program runs.
    const auto store = folder.getChildFile ("user/store");
    const auto settingsFile = SettingsFolder ("user").getChildFile ("Tornavel.settings");
    ASSERT_TRUE (store.createDirectory().wasOk());
    ASSERT_TRUE (SettingsFolder ("user").createDirectory().wasOk());
    ASSERT_EQ (::chmod (SettingsFolder ("user").getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_EQ (::symlink ("../../store/Tornavel.settings", settingsFile.getFullPathName().toRawUTF8()), 0);

    ProgramRun run (folder.getChildFile ("errors.txt"), User ("user"));
    const auto target = store.getChildFile ("Tornavel.settings");

    for (int wait = 0; wait < 1000 && !target.existsAsFile() && run.IsRunning(); ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    ASSERT_TRUE (target.existsAsFile());
    ASSERT_TRUE (store.moveFileTo (folder.getChildFile ("user/store-away")));
    ASSERT_TRUE (store.replaceWithText ("a file where the folder was"));

    EXPECT_TRUE (run.Kill (SIGTERM));
    EXPECT_EQ (run.WaitForExit (0), 1);
    // One line among what the audio libraries may say.
    juce::StringArray told;
    for (const auto& line : run.ErrorLines())
        if (line.contains (target.getFullPathName()))
            told.add (line);
    ASSERT_EQ (told.size(), 1) << run.ErrorLines().joinIntoString ("\n");
    EXPECT_TRUE (told[0].contains (std::strerror (ENOTDIR)));
    EXPECT_FALSE (SettingsFolder ("user").getChildFile ("instance.wake").exists());
}

TEST_F (ProgramStartTest, AStartRefusedForASettingsFileItCannotReadEndsWithStatusOne)
{
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& settingsFile)> make;
    };
    const Case cases[] = {
        { "a named pipe", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
        { "a link loop",
          [] (const juce::File& f) { return ::symlink ("Tornavel.settings", f.getFullPathName().toRawUTF8()) == 0; } },
        // Links that the system does not follow to a file, beside a plain file f.
        { "a link through a missing folder and ..", [] (const juce::File& f)
          { return ::symlink ("missing/../Tornavel.settings", f.getFullPathName().toRawUTF8()) == 0; } },
        { "a link to a plain file with a slash",
          [] (const juce::File& f) { return ::symlink ("f/", f.getFullPathName().toRawUTF8()) == 0; } },
        { "a link through a plain file and ..",
          [] (const juce::File& f) { return ::symlink ("f/../g", f.getFullPathName().toRawUTF8()) == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.getChildFile ("user").deleteRecursively();
        ASSERT_TRUE (SettingsFolder ("user").createDirectory().wasOk());
        ASSERT_EQ (::chmod (SettingsFolder ("user").getFullPathName().toRawUTF8(), 0700), 0);
        const auto plainFile = SettingsFolder ("user").getChildFile ("f");
        ASSERT_TRUE (plainFile.replaceWithText ("a plain file"));
        const auto settingsFile = SettingsFolder ("user").getChildFile ("Tornavel.settings");
        ASSERT_TRUE (c.make (settingsFile));
        const bool link = settingsFile.isSymbolicLink();

        // It says so in an alert; a kill while that waits for its answer ends the program the same way.
        ProgramRun run (folder.getChildFile ("errors.txt"), User ("user"));
        ASSERT_TRUE (HoldsTheLock ("user", run));
        EXPECT_TRUE (run.Kill (SIGTERM));
        EXPECT_EQ (run.WaitForExit (0), 1);

        // Left as it was, and nothing written but the lock.
        EXPECT_EQ (settingsFile.isSymbolicLink(), link);
        EXPECT_EQ (plainFile.loadFileAsString(), "a plain file");
        juce::StringArray names;
        for (const auto& entry : SettingsFolder ("user").findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (entry.getFileName());
        names.sort (false);
        EXPECT_EQ (names.joinIntoString (" "), "Tornavel.settings f instance.lock");
    }
}

TEST_F (ProgramStartTest, ASecondStartOfTheSameUserSaysSoAndEndsWhileAnotherUsersStartRuns)
{
    ProgramRun first (folder.getChildFile ("first.txt"), User ("user"));
    ASSERT_TRUE (first.Started());

    ASSERT_TRUE (HoldsTheLock ("user", first));
    ASSERT_TRUE (ShowsItsWindow ("user", first));

    ProgramRun second (folder.getChildFile ("second.txt"), User ("user"));
    EXPECT_EQ (second.WaitForExit (10000), 0);
    EXPECT_EQ (second.ErrorLines(), juce::StringArray (GetAlreadyRunningText (true)));
    EXPECT_TRUE (first.IsRunning());

    // Another settings folder: that copy takes a lock of its own and runs on.
    ProgramRun otherUser (folder.getChildFile ("other.txt"), User ("other"));
    EXPECT_TRUE (HoldsTheLock ("other", otherUser));
    EXPECT_TRUE (otherUser.IsRunning());
    EXPECT_FALSE (otherUser.ErrorLines().contains (GetAlreadyRunningText (true)));
    EXPECT_TRUE (first.IsRunning());
}
TEST_F (ProgramStartTest, AFolderItsUserMayWriteButNotListNeverLetsTwoCopiesRun)
{
    // As a user whom permissions bind: root starts the program as an unprivileged
    // user, who owns the settings folder and may reach it.
    constexpr uid_t unprivilegedUser = 65534;
    const bool asRoot = ::geteuid() == 0;
    const auto settings = SettingsFolder ("user");
    ASSERT_TRUE (settings.createDirectory().wasOk());
    auto environment = User ("user");

    if (asRoot)
    {
        for (auto f = settings; f != folder; f = f.getParentDirectory())
            ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser), 0);
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0711), 0);

        // The display's key, readable by that user.
        if (const char* key = std::getenv ("XAUTHORITY"); key != nullptr && *key != 0)
        {
            const auto copy = folder.getChildFile ("xauthority");
            ASSERT_TRUE (juce::File (key).copyFileTo (copy));
            ASSERT_EQ (::chown (copy.getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser), 0);
            texts.push_back (copy.getFullPathName().toStdString());
            environment["XAUTHORITY"] = texts.back().c_str();
        }
    }

    // Write and search only: the folder cannot be listed.
    ASSERT_EQ (::chmod (settings.getFullPathName().toRawUTF8(), 0300), 0);
    const auto user = asRoot ? std::optional<uid_t> (unprivilegedUser) : std::nullopt;
    ProgramRun first (folder.getChildFile ("first.txt"), environment, user);
    ProgramRun second (folder.getChildFile ("second.txt"), environment, user);
    ASSERT_TRUE (first.Started());
    ASSERT_TRUE (second.Started());

    // Neither runs: each says why in one line, and nothing is made in the folder.
    for (auto* run : { &first, &second })
    {
        EXPECT_EQ (run->WaitForExit (10000), 1);
        ASSERT_EQ (run->ErrorLines().size(), 1) << run->ErrorLines().joinIntoString ("\n");
        EXPECT_TRUE (run->ErrorLines()[0].contains (settings.getFullPathName())) << run->ErrorLines()[0];
        EXPECT_TRUE (run->ErrorLines()[0].contains ("not listed")) << run->ErrorLines()[0];
        EXPECT_TRUE (run->ErrorLines()[0].contains ("chmod 700")) << run->ErrorLines()[0];
    }

    ASSERT_EQ (::chmod (settings.getFullPathName().toRawUTF8(), 0700), 0);
    EXPECT_EQ (settings.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ProgramStartTest, AStartWhileTheRunningCopyEndsRunsInItsPlace)
{
    ProgramRun first (folder.getChildFile ("first.txt"), User ("user"));
    ASSERT_TRUE (HoldsTheLock ("user", first));

    // A copy that cannot answer any more (held still here) while the later start
    // wakes it; it ends before the later start has given up waiting.
    const auto wakeFile = SettingsFolder ("user").getChildFile ("instance.wake");
    const int reader = open (wakeFile.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE (reader, 0);
    ASSERT_EQ (kill (first.Pid(), SIGSTOP), 0);
    ProgramRun second (folder.getChildFile ("second.txt"), User ("user"));

    auto waitingBytes = [reader]
    {
        int bytes = 0;
        return ioctl (reader, FIONREAD, &bytes) == 0 ? bytes : 0;
    };
    for (int wait = 0; wait < 500 && waitingBytes() == 0 && second.IsRunning(); ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    EXPECT_GT (waitingBytes(), 0);
    close (reader);
    ASSERT_TRUE (first.Kill (SIGKILL));

    // After the unanswered wait the later start finds the lock free and runs.
    const auto listensAgain = [&wakeFile]
    {
        const int handle = open (wakeFile.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle >= 0)
            close (handle);
        return handle >= 0;
    };
    for (int wait = 0; wait < 1000 && !listensAgain() && second.IsRunning(); ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    EXPECT_TRUE (listensAgain());
    EXPECT_TRUE (second.IsRunning());
    EXPECT_FALSE (second.ErrorLines().contains (GetAlreadyRunningText (false)));
}
} // namespace
} // namespace Work
