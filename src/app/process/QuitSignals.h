#pragma once

#include <functional>

namespace Work
{
/**
    Makes SIGTERM and SIGHUP (a logout, a system shutdown, kill) end the program the
    way the framework lets SIGINT end it: through the event loop, so that the normal
    shutdown runs and saves the settings.

    Install puts the handlers in place for the rest of the process, before the event
    loop exists; a handler only writes a byte into a pipe, as little as a signal
    handler may safely do. While a QuitSignals object lives, the event loop watches
    the pipe and runs quit on the message thread, also for a signal that came before.
    A signal that comes while the program shuts down is kept and never cuts the
    shutdown short. One object at a time.
*/
class QuitSignals
{
public:
    /** Call early in main; later calls change nothing. */
    static void Install();

    /** Call on the message thread once the event loop exists. */
    explicit QuitSignals (std::function<void()> quit);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> quit;
};
} // namespace Work
