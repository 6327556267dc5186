#pragma once

#include "app/process/FolderAccess.h"

#include <juce_core/juce_core.h>

#include <functional>

#include <sys/types.h>
#include <unistd.h>

namespace Work
{
/**
    Keeps the program to one running copy per settings folder, and so per user.

    The first copy holds a write lock on a lock file in the folder for its whole
    life and keeps a FIFO beside it open. A later start finds the lock held, writes
    one byte into the FIFO and waits: the first copy hears it on its event loop,
    shows its window and then answers by counting the answer up in the lock file,
    which the later start reads. A copy that is ending does not answer; the later
    start then tries the lock once more and runs when it is free.

    Nothing in the folder is trusted by name. The folder is opened once and every
    file is reached through that handle, never following a link; each opened file
    is checked to be what it should be (a plain file for the lock, a FIFO for the
    wake) and to belong to the user. A folder of another user, or one that other
    users can write, by its mode or its access control list (a private group of the
    user's own aside), is refused before anything is made in it: it also holds the
    settings, which are not safe there either. A missing folder is made user-only.

    The program never runs unlocked. The folder is opened as a path only, so the lock
    needs what a save needs, search and write, and nothing more; a folder where no
    lock can be taken (one that cannot be opened, a read-only file system, a folder
    the user may not write) is refused with the system's reason. So is a folder the
    user may not list: what a save cut off by a kill leaves there could never be
    found again.

    The lock is an open-file-description lock, so it goes with the open file and
    with the process: a crashed or killed copy leaves the files behind but never
    blocks the next start, and a second object in the same process sees the lock.

    Main thread only; Listen needs the framework's event loop, which runs on it.
*/
class SingleInstance
{
public:
    /** Takes the lock in folder (made when missing); the folder and its files must
        belong to owner, and no other user may write the folder (FolderAccess). The
        folder's name is taken as written: a ".." in it is the system's. */
    explicit SingleInstance (const juce::String& folder, uid_t owner = ::geteuid(),
                             const Accounts& accounts = Accounts::System());
    explicit SingleInstance (const juce::File& folder, uid_t owner = ::geteuid(),
                             const Accounts& accounts = Accounts::System());
    ~SingleInstance();

    /** True when this copy holds the lock; false when another copy holds it or the
        folder is refused. */
    bool IsFirst() const noexcept { return first; }

    /** Why the program must not start with this folder, or empty. */
    const juce::String& GetRefusal() const noexcept { return refusal; }

    /** Calls onWake on the message thread whenever a later copy starts. The first
        copy only; stopped by StopListening or the destructor. */
    void Listen (std::function<void()> onWake);
    void StopListening();

    /** Tells the later copies that wait that the window is in front now. */
    void Answer();

    /** A later copy asks the first one to show itself and waits at most timeoutMs
        for the answer; false when no copy listens or none answered in time. */
    bool WakeRunningCopy (int timeoutMs) const;

    /** A later copy whose wake went unanswered tries the lock once more: the running
        copy may have ended meanwhile. When the lock is free now, this copy becomes
        the first (as if it had found it free) and true is returned. */
    bool TakeLockAgain();

    /** How long a later start waits for the running copy's answer. */
    static constexpr int answerTimeoutMs = 5000;

    /** The first copy that exists (main creates it before the application), or null. */
    static SingleInstance* Instance;

private:
    bool OpenFolder (const Accounts& accounts);
    /** True when this copy holds the lock. */
    bool TakeLock();
    bool LockOpenFile();
    void BecomeFirst();
    void MakeWakeFifo();
    void DrainWakeups();
    uint32_t ReadAnswerCount() const;

    uid_t owner;
    juce::String folderPath;
    int folderHandle = -1;
    int lockHandle = -1;
    int wakeHandle = -1;
    bool first = true;
    bool listening = false;
    juce::String refusal;
    std::function<void()> wakeCallback;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
} // namespace Work
