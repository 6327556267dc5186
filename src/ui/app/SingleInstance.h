#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Work
{
/**
    Keeps the program to one running copy per settings folder, and so per user.

    The first copy holds a write lock on a lock file in the folder for its whole
    life and keeps a FIFO beside it open. A later start finds the lock held, writes
    one byte into the FIFO and ends; the first copy hears it on its event loop and
    shows its window. A lock that cannot be created at all (an unwritable folder)
    counts as free: the settings write check then reports the folder.

    The lock is a POSIX record lock, so it goes with the process: a crashed copy
    leaves the files behind but never blocks the next start.

    Main thread only; Listen needs the framework's event loop, which runs on it.
*/
class SingleInstance
{
public:
    /** Takes the lock in folder (created when missing). */
    explicit SingleInstance (const juce::File& folder);
    ~SingleInstance();

    /** False when another process holds the lock. */
    bool IsFirst() const noexcept { return first; }

    /** Calls onWake on the message thread whenever a later copy starts. The first
        copy only; stopped by StopListening or the destructor. */
    void Listen (std::function<void()> onWake);
    void StopListening();

    /** Asks the copy that runs with this folder to show itself; false when no
        copy listens there. */
    static bool WakeRunningCopy (const juce::File& folder);

    /** The one that exists (main creates it before the application), or null. */
    static SingleInstance* Instance;

private:
    void DrainWakeups();

    juce::File wakeFile;
    int lockHandle = -1;
    int wakeHandle = -1;
    bool first = true;
    bool listening = false;
    std::function<void()> wakeCallback;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
} // namespace Work
