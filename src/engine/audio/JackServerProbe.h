#pragma once

namespace Work
{
/**
    Asks a JACK server whether it answers, through the JACK client library that the
    framework loads at run time (libjack.so.0, opened here by the same name, which
    gives the same loaded library): a throwaway client is opened without starting a
    server and closed again. The library stays optional, as it is for the framework:
    without it there is no JACK server to wait for.

    Check may wait for as long as a server does not answer (one that was paused
    with SIGSTOP or hangs), so it is made on a thread that can be left waiting; a
    server that is not running at all fails the opening at once.

    The library writes every failed connection to the terminal, several lines per
    try; QuietenLibrary sends its error and info lines nowhere. It is called on
    the message thread before the framework opens its first JACK client.
*/
class JackServerProbe
{
public:
    static void QuietenLibrary();

    /** Returns once the server has answered the throwaway client (true), or at
        once when none runs or the library is not there (false). */
    static bool Check();

private:
    JackServerProbe() = delete;
};
} // namespace Work
