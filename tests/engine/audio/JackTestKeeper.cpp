// The JACK test's keeper, a small program of its own that runs one program for
// the test (the private server, the probe client, the looper program) and ends it
// with the test, however the test ends: a ThreadSanitizer halt or a SIGKILL of the
// test leaves no server, client or program behind.
//
// Usage: tornavel_jack_keeper [--server] PROGRAM [ARGUMENTS...]
// Its standard input is a pipe whose only writing end the test holds: when that
// end closes (the test closes it, or the test's process is gone), the keeper
// wakes the program (SIGCONT: a paused server must leave JACK's registry of
// servers as it ends), asks it to end (SIGTERM) and, after a few seconds, ends it
// (SIGKILL). It writes the program's process id on its standard output once, and
// ends with the program's status (128 + the signal when a signal ended it).
// Once the program has ended, the files in /dev/shm of the JACK server named by
// JACK_DEFAULT_SERVER are removed when that server no longer runs (it is the
// program, --server, or its socket is gone): a server killed outright leaves them
// all, and a client whose server ended before it closed leaves its semaphore
// (jack_sem.<uid>_<server>_<client>), which nothing else would remove.
// Everything else the test does to the program (pause, resume, quit) it does
// through that process id.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int termToKillMs = 5000;

int StatusOf (int result) { return WIFEXITED (result) ? WEXITSTATUS (result) : 128 + WTERMSIG (result); }

/** The program's status once it ended within ms, else -1. */
int WaitFor (pid_t pid, int ms)
{
    for (int waited = 0;; waited += 10)
    {
        int result = 0;

        if (waitpid (pid, &result, WNOHANG) == pid)
            return StatusOf (result);

        if (waited >= ms)
            return -1;

        const timespec tenMs { 0, 10 * 1000 * 1000 };
        nanosleep (&tenMs, nullptr);
    }
}

void ClearShm (bool isServer)
{
    const char* server = std::getenv ("JACK_DEFAULT_SERVER");

    if (server == nullptr)
        return;

    const std::string socket = "/dev/shm/jack_" + std::string (server) + "_" + std::to_string (getuid()) + "_0";

    if (!isServer && access (socket.c_str(), F_OK) == 0)
        return;

    const std::string mark = std::string ("_") + server + "_";

    if (DIR* folder = opendir ("/dev/shm"))
    {
        while (const dirent* entry = readdir (folder))
            if (std::strncmp (entry->d_name, "jack", 4) == 0 && std::strstr (entry->d_name, mark.c_str()) != nullptr)
                unlink ((std::string ("/dev/shm/") + entry->d_name).c_str());

        closedir (folder);
    }
}

int End (pid_t pid)
{
    kill (pid, SIGCONT);
    kill (pid, SIGTERM);
    const int status = WaitFor (pid, termToKillMs);

    if (status >= 0)
        return status;

    kill (pid, SIGKILL);
    int result = 0;
    waitpid (pid, &result, 0);
    return StatusOf (result);
}
} // namespace

int main (int argc, char** argv)
{
    const bool isServer = argc >= 2 && std::strcmp (argv[1], "--server") == 0;

    if (isServer)
    {
        ++argv;
        --argc;
    }

    if (argc < 2)
        return 2;

    const pid_t pid = fork();

    if (pid < 0)
        return 2;

    if (pid == 0)
    {
        // Should the keeper itself be killed, the program goes with it.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        const int nothing = open ("/dev/null", O_RDWR);
        dup2 (nothing, 0);
        dup2 (nothing, 1);
        close (nothing);
        execvp (argv[1], argv + 1);
        _exit (127);
    }

    std::printf ("%d\n", (int) pid);
    std::fflush (stdout);

    for (;;)
    {
        pollfd test { 0, POLLIN, 0 };

        if (poll (&test, 1, 20) < 0 && errno != EINTR)
            test.revents = POLLERR;

        // Nothing is ever written: readable means that the test's end has closed.
        int result = 0;
        int status = -1;

        if ((test.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            status = End (pid);
        else if (waitpid (pid, &result, WNOHANG) == pid)
            status = StatusOf (result);

        if (status >= 0)
        {
            ClearShm (isServer);
            return status;
        }
    }
}
