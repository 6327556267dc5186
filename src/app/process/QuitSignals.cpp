/*
 * Install and the constructor share one pipe: the SIGTERM and SIGHUP handler writes into its write
 * end, and the constructor has the event loop watch its read end, empty it and then run quit.
 */
#include "app/process/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace Work
{
namespace
{
// Made once and never closed: a late signal must not write into a descriptor that
// has been reused for something else.
int pipeEnds[2] = { -1, -1 };

// Returns true at once when the pipe already exists, so Install and the constructor may each call
// it, in either order.
bool MakePipe() { return pipeEnds[0] >= 0 || ::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0; }

void Handle (int)
{
    // errno is restored because the interrupted code may read it after the handler returns.
    const int savedError = errno;
    [[maybe_unused]] const auto written = ::write (pipeEnds[1], "q", 1);
    errno = savedError;
}
} // namespace

void QuitSignals::Install()
{
    if (pipeEnds[0] >= 0 || !MakePipe())
        return;

    struct sigaction action = {};
    action.sa_handler = Handle;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);

    for (auto signal : { SIGTERM, SIGHUP })
        ::sigaction (signal, &action, nullptr);
}

QuitSignals::QuitSignals (std::function<void()> quitToRun) : quit (std::move (quitToRun))
{
    if (!MakePipe())
        return;

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0],
                                              [this] (int handle)
                                              {
                                                  char bytes[16];

                                                  // The read end is non-blocking, so the loop ends
                                                  // once the pipe is empty, and several signals lead
                                                  // to one quit.
                                                  while (::read (handle, bytes, sizeof bytes) > 0)
                                                  {
                                                  }

                                                  quit();
                                              });
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
}
} // namespace Work
