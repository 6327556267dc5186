/*
 * Runs a function in a forked child and carries the text it returns back through a pipe; the
 * parent reads until end of file, waits for the child and appends a note unless it exited with
 * status 0.
 */
#include "support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace Work::Testing
{
std::string RunInChild (const std::function<std::string()>& inChild)
{
    int pipe[2];

    if (::pipe (pipe) != 0)
        return "no pipe to a child process";

    const auto child = ::fork();

    if (child == 0)
    {
        ::close (pipe[0]);
        const auto told = inChild();

        for (size_t at = 0; at < told.size();)
        {
            const auto written = ::write (pipe[1], told.data() + at, told.size() - at);
            // A failed write gives up on the rest of the text, so the loop always ends.
            at += written > 0 ? (size_t) written : told.size();
        }

        ::_exit (0);
    }

    ::close (pipe[1]);
    std::string told;
    char buffer[4096];

    for (ssize_t read; (read = ::read (pipe[0], buffer, sizeof (buffer))) != 0;)
        if (read > 0)
            told.append (buffer, (size_t) read);

    ::close (pipe[0]);
    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 ? told : told + " (the child process did not end well)";
}
} // namespace Work::Testing
