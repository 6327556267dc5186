#pragma once

#include "JackProbeShared.h"

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

/*
    What the JACK test needs around the program: a private server, a probe client,
    a client that asks the server what it holds, a home folder, and the deadlines
    that keep the test from waiting for good.

    Every process the test starts (the server, the probe, the looper program) runs
    under a keeper of its own (JackTestKeeper.cpp) that ends it once the test's
    process is gone, however it ended; the probe's shared memory has no name that
    could be left behind (an anonymous file passed on as a file descriptor).

    Every wait has one deadline and names its step when it runs out. A call into
    the JACK library that does not return cannot be abandoned: a watchdog names the
    call and ends the test's process, and the keepers clear the rest.
*/
namespace Work::JackTest
{
/** Waits for done() until timeoutMs have passed (measured, whatever done() costs);
    false when they pass first. For what is expected not to happen. */
bool Within (int timeoutMs, const std::function<bool()>& done);

/** Waits for done() until timeoutMs have passed (measured, whatever done() costs);
    when they pass first, the case fails with a line that names the step. */
bool WaitFor (const char* step, int timeoutMs, const std::function<bool()>& done);

/** Marks a call into the JACK library (or anything that cannot be abandoned):
    when it has not returned within timeoutMs, the line that names it is written
    and the test's process ends with status 1. */
class LibraryCall
{
public:
    LibraryCall (const char* step, int timeoutMs = 10000);
    ~LibraryCall();
};

/** One program run under a keeper (see above). */
class KeptProgram
{
public:
    KeptProgram() = default;
    ~KeptProgram() { End(); }
    KeptProgram (const KeptProgram&) = delete;
    KeptProgram& operator= (const KeptProgram&) = delete;

    /** Starts args (found on PATH, or a path) with its output thrown away, its error
        output too unless errors is a file descriptor to write it to; sharedFd, when
        not -1, is handed on as file descriptor 3. Empty when it runs, else why not. */
    std::string Start (const std::vector<std::string>& args, int errors = -1, int sharedFd = -1);

    bool IsRunning() const { return keeper > 0; }
    pid_t Pid() const { return pid; }

    /** The program's status once it ended within timeoutMs (128 + the signal when
        a signal ended it), else -1. */
    int WaitForExit (int timeoutMs);

    /** Ends the program (SIGCONT, SIGTERM, then SIGKILL) and its keeper; its status. */
    int End();

private:
    pid_t keeper = 0, pid = 0;
    int toKeeper = -1;
    int status = -1;
};

/** A JACK server of our own (dummy driver, 48 kHz, 256-sample periods), ended with
    SIGTERM so that it removes its shared memory. It can be stopped and started again
    under the same name; when it does not run, Why says what went wrong. */
class PrivateJackServer
{
public:
    PrivateJackServer();
    ~PrivateJackServer();

    void Start();
    void Stop();

    /** Stops the server as a terminal's Ctrl+Z does, and waits until it has stopped:
        it keeps its clients and answers none of them until it goes on. */
    bool Pause();
    void Resume();

    bool IsRunning() const { return running; }
    const std::string& Why() const { return why; }
    const std::string& Name() const { return name; }

    /** Files that this server holds in /dev/shm. */
    std::vector<std::string> SharedFiles() const;

private:
    const std::string name;
    KeptProgram server;
    bool running = false;
    std::string why;
};

/** The probe client (a program of its own, see JackProbeShared.h): two outputs
    playing a sine and two inputs, the first of which it records while it is connected. */
class Probe
{
public:
    static constexpr const char* name = "tornavel-probe";

    Probe();
    ~Probe();

    /** Starts the probe's program; true once its client runs. */
    bool Open();

    /** Plays the sine, or silence. */
    void SetPlaying (bool on) { shared->playing.store (on); }

    /** Samples of the program's first output captured so far (a copy). */
    std::vector<float> Captured() const;

private:
    JackProbeShared* shared = nullptr;
    int memory = -1;
    KeptProgram program;
};

/** A client of the test's own, opened once for a case, that asks the server what it
    holds. It is not active and has no ports: the server never waits on it. */
class WatchClient
{
public:
    WatchClient();
    ~WatchClient();

    bool IsOpen() const { return client != nullptr; }

    /** Whether the server lists a port of this full name. */
    bool Lists (const char* port);

    /** Whether the port is connected to the other one (full names). */
    bool Connected (const char* port, const char* other);

    /** Clients that the server holds under this name, or under the names it gives
        further clients asking for the same one (name-01, name-02, ...). */
    int ClientsNamed (const std::string& clientName);

private:
    jack_client_t* client = nullptr;
};

/** A home folder of the test's own for the programs it starts, removed at the end;
    one left by a test process that was killed is removed by the next. */
struct ScopedHome
{
    ScopedHome();
    ~ScopedHome();

    /** Writes the program's settings file with this device state; false when it
        could not be written. */
    bool WriteSettings (const juce::XmlElement& deviceState) const;

    /** The names of the values in the settings file as written now. */
    juce::StringArray SettingsNames() const;

    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("tornavel-jack-home-" + juce::String (getpid()));
    const juce::File settingsFile =
        folder.getChildFile ("config").getChildFile ("Tornavel").getChildFile ("Tornavel.settings");
};
} // namespace Work::JackTest
