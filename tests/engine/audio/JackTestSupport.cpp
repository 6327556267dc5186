/*
 * Support for the JACK test. Within and WaitFor poll a condition against a deadline. A
 * process-wide watchdog ends the test when a marked library call hangs. KeptProgram spawns the
 * keeper program over two pipes and reads the child's pid from it; closing the pipe into a keeper
 * is what makes it end its program. PrivateJackServer and Probe each run under a KeptProgram, and
 * the probe gets its memfd as descriptor 3. WatchClient queries the server passively, and
 * ScopedHome redirects HOME to a temporary folder.
 */
#include "JackTestSupport.h"

#include "core/NowMs.h"
#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Work::JackTest
{
bool Within (int timeoutMs, const std::function<bool()>& done)
{
    // done() is checked before the deadline, so a condition that is already true returns true even
    // with timeoutMs 0.
    const auto until = NowMs() + timeoutMs;

    for (;;)
    {
        if (done())
            return true;

        if (NowMs() >= until)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

bool WaitFor (const char* step, int timeoutMs, const std::function<bool()>& done)
{
    if (Within (timeoutMs, done))
        return true;

    ADD_FAILURE() << "step \"" << step << "\" did not happen within " << timeoutMs << " ms";
    return false;
}

namespace
{
/** The watchdog of the library calls: one thread for the test's process. */
class CallWatchdog
{
public:
    static CallWatchdog& Get()
    {
        // Never deleted, so the detached watch thread, which keeps using this object, cannot see
        // it destroyed at process exit.
        static CallWatchdog* watchdog = new CallWatchdog; // lives as long as the process
        return *watchdog;
    }

    void Push (const char* step, int timeoutMs)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.push_back ({ step, NowMs() + timeoutMs, timeoutMs });
        changed.notify_all();
    }

    void Pop()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        calls.pop_back();
        changed.notify_all();
    }

private:
    struct Call
    {
        const char* step;
        int64_t until;
        int timeoutMs;
    };

    CallWatchdog()
    {
        std::thread ([this] { Watch(); }).detach();
    }

    void Watch()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            // Wakes on every push or pop and at least every 100 ms, so a passed deadline is
            // noticed within about 100 ms.
            changed.wait_for (lock, std::chrono::milliseconds (100));

            for (const auto& call : calls)
            {
                if (NowMs() < call.until)
                    continue;

                std::fprintf (stderr, "FAILED: step \"%s\" did not return within %d ms; the test ends here\n",
                              call.step, call.timeoutMs);
                std::fflush (stderr);
                // _Exit ends the process at once, without destructors or atexit handlers; each
                // keeper then sees its pipe close and ends its program.
                std::_Exit (1);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
};

/** Reads the keeper's line with the program's process id; 0 when none came in time. */
pid_t ReadPid (int from, int timeoutMs)
{
    std::string line;
    const auto until = NowMs() + timeoutMs;

    while (NowMs() < until)
    {
        pollfd readable { from, POLLIN, 0 };

        // Polls in 50 ms steps, so the overall deadline is checked even while the keeper writes
        // nothing.
        if (poll (&readable, 1, 50) <= 0)
            continue;

        char c = 0;

        if (read (from, &c, 1) != 1)
            return 0;

        if (c == '\n')
            return (pid_t) std::atoi (line.c_str());

        line += c;
    }

    return 0;
}

/** The process's state letter from /proc (R, S, T, Z...), or 0 when it is gone. */
char ProcessState (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string all ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces or parentheses, so the state is
    // looked for two characters past the last ')'. In "1234 (jackd) T ..." that character is T; a
    // missing /proc entry reads as empty and gives 0.
    const auto close = all.rfind (')');
    return close != std::string::npos && close + 2 < all.size() ? all[close + 2] : 0;
}
} // namespace

LibraryCall::LibraryCall (const char* step, int timeoutMs) { CallWatchdog::Get().Push (step, timeoutMs); }

LibraryCall::~LibraryCall() { CallWatchdog::Get().Pop(); }

//==============================================================================
std::string KeptProgram::Start (const std::vector<std::string>& args, int errors, int sharedFd)
{
    End();
    int toKeeperPipe[2], fromKeeperPipe[2];

    // O_CLOEXEC keeps these ends out of the keeper and out of later spawns, so only this object
    // holds the writing end of the keeper's input. The keeper sees that input close only when
    // every writing end is gone.
    if (pipe2 (toKeeperPipe, O_CLOEXEC) != 0)
        return "no pipe";

    if (pipe2 (fromKeeperPipe, O_CLOEXEC) != 0)
    {
        close (toKeeperPipe[0]);
        close (toKeeperPipe[1]);
        return "no pipe";
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The keeper reads the test's pipe as its standard input and writes the program's pid into the
    // other pipe as its standard output.
    posix_spawn_file_actions_adddup2 (&actions, toKeeperPipe[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, fromKeeperPipe[1], 1);

    if (errors >= 0)
        posix_spawn_file_actions_adddup2 (&actions, errors, 2);
    else
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    // Duplicated to 3 in the keeper; a file that is 3 already would keep its close-on-exec.
    const int shared = sharedFd == 3 ? fcntl (sharedFd, F_DUPFD_CLOEXEC, 10) : sharedFd;

    if (shared >= 0)
        posix_spawn_file_actions_adddup2 (&actions, shared, 3);

    std::vector<char*> argv { const_cast<char*> (TORNAVEL_JACK_KEEPER) };

    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));

    argv.push_back (nullptr);
    const int error = posix_spawn (&keeper, TORNAVEL_JACK_KEEPER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (shared != sharedFd)
        close (shared);

    // With the child's ends closed here, the keeper's exit alone brings the pid pipe to end of
    // file.
    close (toKeeperPipe[0]);
    close (fromKeeperPipe[1]);

    if (error != 0)
    {
        keeper = 0;
        close (toKeeperPipe[1]);
        close (fromKeeperPipe[0]);
        return "the keeper could not be started: " + std::string (strerror (error));
    }

    toKeeper = toKeeperPipe[1];
    status = -1;
    // The keeper writes only this one line, so the read end is closed right after it, and the wait
    // is bounded at 10 s.
    pid = ReadPid (fromKeeperPipe[0], 10000);
    close (fromKeeperPipe[0]);

    if (pid <= 0)
    {
        End();
        return "the keeper did not start its program";
    }

    return {};
}

int KeptProgram::WaitForExit (int timeoutMs)
{
    if (keeper <= 0)
        return status;

    const auto until = NowMs() + timeoutMs;

    for (;;)
    {
        int result = 0;

        if (waitpid (keeper, &result, WNOHANG) == keeper)
        {
            // The keeper exits with its program's status, so this is the program's status, in the
            // same 128 + signal form.
            status = WIFEXITED (result) ? WEXITSTATUS (result) : 128 + WTERMSIG (result);
            keeper = 0;
            pid = 0;
            close (toKeeper);
            toKeeper = -1;
            return status;
        }

        if (NowMs() >= until)
            return -1;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

int KeptProgram::End()
{
    if (keeper <= 0)
        return status;

    close (toKeeper);
    toKeeper = -1;

    // The keeper gives the program 5 s after SIGTERM, then kills it.
    if (WaitForExit (12000) < 0)
    {
        // Neither ended in time, so both are killed directly and the keeper is reaped. status
        // stays -1 from Start.
        kill (pid, SIGKILL);
        kill (keeper, SIGKILL);
        waitpid (keeper, nullptr, 0);
        keeper = 0;
        pid = 0;
        ADD_FAILURE() << "a kept program did not end";
    }

    return status;
}

//==============================================================================
PrivateJackServer::PrivateJackServer() : name ("tornavel-audio-test-" + std::to_string (getpid()))
{
    // Programs started later inherit environ, so the keepers, the probe, the looper and the test's
    // own clients all address this server name.
    setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});
    Start();
}

PrivateJackServer::~PrivateJackServer()
{
    Stop();
    unsetenv ("JACK_DEFAULT_SERVER");
}

void PrivateJackServer::Start()
{
    Stop();
    // -n names the server, and -r before -d turns off realtime scheduling. The dummy driver then
    // runs at 48000 Hz in 256-frame periods. --server makes the keeper clear this server's
    // /dev/shm files whatever its socket shows.
    why = server.Start ({ "--server", "jackd", "-n", name, "-r", "-d", "dummy", "-r", "48000", "-p", "256" });

    if (!why.empty())
    {
        why = "jackd could not be started (" + why + "): install the jackd2 package, or put jackd on PATH";
        return;
    }

    // Its socket shows that it listens; a client then tells that it serves.
    const auto socket = juce::File ("/dev/shm").getChildFile ("jack_" + name + "_" + std::to_string (getuid()) + "_0");
    const auto until = NowMs() + 10000;

    // The loop also ends once the server's keeper has exited, because WaitForExit (0) then returns
    // a status of 0 or more.
    while (!running && NowMs() < until && server.WaitForExit (0) < 0)
    {
        if (socket.exists())
        {
            // The watchdog ends the test if this open does not return within its default 10 s.
            const LibraryCall call ("opening a client on the new server");

            if (auto* c = jack_client_open ("tornavel-ping", JackNoStartServer, nullptr))
            {
                jack_client_close (c);
                running = true;
                break;
            }
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    if (!running)
        why = "jackd " + name + " was started, but no client could connect to it within 10 s";
}

bool PrivateJackServer::Pause()
{
    // SIGSTOP goes to the program's pid rather than to the keeper, so the keeper goes on watching
    // its pipe.
    if (!running || kill (server.Pid(), SIGSTOP) != 0)
        return false;

    // The signal only asks: the server may run a few more cycles before it stops.
    return WaitFor ("the server stops", 5000, [this] { return ProcessState (server.Pid()) == 'T'; });
}

void PrivateJackServer::Resume()
{
    if (running)
        kill (server.Pid(), SIGCONT);
}

void PrivateJackServer::Stop()
{
    // The keeper wakes a paused server first: it would end without leaving JACK's
    // registry of servers, which holds only a few.
    server.End();
    running = false;
}

std::vector<std::string> PrivateJackServer::SharedFiles() const
{
    std::vector<std::string> files;

    for (const auto& f : juce::File ("/dev/shm").findChildFiles (juce::File::findFilesAndDirectories, false))
        if (f.getFileName().contains (name))
            files.push_back (f.getFileName().toStdString());

    return files;
}

//==============================================================================
Probe::Probe()
{
    // A file without a name: nothing is left in /dev/shm, however the test ends.
    memory = memfd_create ("tornavel-probe", MFD_CLOEXEC);

    if (memory < 0 || ftruncate (memory, sizeof (JackProbeShared)) != 0)
        return;

    void* mapped = mmap (nullptr, sizeof (JackProbeShared), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);

    if (mapped != MAP_FAILED)
        shared = new (mapped) JackProbeShared;
}

Probe::~Probe()
{
    // The probe's main loop reads quit and then closes its client and returns. End is used only
    // when the probe has not exited within 10 s.
    if (program.IsRunning())
    {
        shared->quit.store (true);

        if (program.WaitForExit (10000) < 0)
            program.End();
    }

    if (shared != nullptr)
        munmap (shared, sizeof (JackProbeShared));

    if (memory >= 0)
        close (memory);
}

bool Probe::Open()
{
    if (shared == nullptr)
        return false;

    // The memfd becomes descriptor 3 in the keeper and is inherited by the probe through exec; the
    // probe's error output is discarded.
    const auto error = program.Start ({ TORNAVEL_JACK_PROBE, name }, -1, memory);

    if (!error.empty())
    {
        ADD_FAILURE() << error;
        return false;
    }

    // Waits until the probe leaves opening or its program ends, then succeeds only for running. A
    // probe that reports failed, or that exits, therefore fails at once rather than after 10 s.
    return WaitFor ("the probe's client runs", 10000,
                    [this]
                    { return shared->state.load() != JackProbeShared::opening || program.WaitForExit (0) >= 0; }) &&
           shared->state.load() == JackProbeShared::running;
}

std::vector<float> Probe::Captured() const
{
    // The default load is at least an acquire and pairs with the probe's release store, so the
    // first n samples are complete when copied.
    const size_t n = shared->capturedCount.load();
    return { shared->captured, shared->captured + n };
}

//==============================================================================
WatchClient::WatchClient()
{
    const LibraryCall call ("opening the test's watch client");
    client = jack_client_open ("tornavel-watch", JackNoStartServer, nullptr);
}

WatchClient::~WatchClient()
{
    if (client != nullptr)
    {
        const LibraryCall call ("closing the test's watch client");
        jack_client_close (client);
    }
}

bool WatchClient::Lists (const char* port)
{
    const LibraryCall call ("asking the server for a port");
    return client != nullptr && jack_port_by_name (client, port) != nullptr;
}

bool WatchClient::Connected (const char* port, const char* other)
{
    const LibraryCall call ("asking the server for a connection");

    if (client == nullptr)
        return false;

    const auto* found = jack_port_by_name (client, port);
    return found != nullptr && jack_port_connected_to (found, other) != 0;
}

int WatchClient::ClientsNamed (const std::string& clientName)
{
    const LibraryCall call ("asking the server for its clients");

    if (client == nullptr)
        return -1;

    int count = 0;

    // n 0 asks for the bare name and 1 to 99 ask for name-01 to name-99, each client found
    // counting once.
    for (int n = 0; n < 100; ++n)
    {
        char suffix[8];
        std::snprintf (suffix, sizeof (suffix), "-%02d", n);

        if (char* uuid = jack_get_uuid_for_client_name (client, (n == 0 ? clientName : clientName + suffix).c_str()))
        {
            jack_free (uuid);
            ++count;
        }
    }

    return count;
}

//==============================================================================
ScopedHome::ScopedHome()
{
    for (const auto& left :
         folder.getParentDirectory().findChildFiles (juce::File::findDirectories, false, "tornavel-jack-home-*"))
    {
        // Example: tornavel-jack-home-4321 gives 4321. The folder is removed only when kill (pid,
        // 0) fails with ESRCH, so folders of running processes, or of ones that give EPERM, stay.
        const auto pid = left.getFileName().fromLastOccurrenceOf ("-", false, false).getIntValue();

        if (pid > 0 && kill (pid, 0) != 0 && errno == ESRCH)
            left.deleteRecursively();
    }

    folder.deleteRecursively();
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
}

ScopedHome::~ScopedHome()
{
    unsetenv ("XDG_CONFIG_HOME");
    setenv ("HOME", previousHome.toRawUTF8(), 1);
    folder.deleteRecursively();
}

bool ScopedHome::WriteSettings (const juce::XmlElement& deviceState) const
{
    juce::XmlElement settings ("PROPERTIES");
    auto* value = settings.createNewChildElement ("VALUE");
    value->setAttribute ("name", AudioDevice::GetDeviceStateKey());
    // The device state is copied in as the VALUE element's child, under the key from which
    // AudioDevice reads its state.
    value->addChildElement (new juce::XmlElement (deviceState));
    return settingsFile.getParentDirectory().createDirectory() && settings.writeTo (settingsFile);
}

juce::StringArray ScopedHome::SettingsNames() const
{
    juce::StringArray names;

    if (const auto written = juce::parseXML (settingsFile))
        for (auto* v : written->getChildIterator())
            names.add (v->getStringAttribute ("name"));

    return names;
}
} // namespace Work::JackTest
