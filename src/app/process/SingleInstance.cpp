#include "app/process/SingleInstance.h"

#include "core/FileReplacer.h"
#include "core/ScrambledText.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace Work
{
namespace
{
constexpr auto lockFileName = ScrambleText<16> ("instance.lock");
constexpr auto wakeFileName = ScrambleText<16> ("instance.wake");
constexpr auto refusalStart = ScrambleText<48> ("Tornavel does not start: its settings folder ");
constexpr auto ownedByAnother =
    ScrambleText<96> (" belongs to another user. Point XDG_CONFIG_HOME to a folder of your own and start again.");
constexpr auto writableByEveryone =
    ScrambleText<96> (" can be written by every user. Make it yours alone (chmod 700) and start again.");
constexpr auto writableByGroup = ScrambleText<48> (" can be written by the users of the group ");
constexpr auto writableByUser = ScrambleText<48> (" can be written by the user ");
constexpr auto writableEnd = ScrambleText<64> (". Make it yours alone (chmod 700) and start again.");
constexpr auto lockRefusalStart = ScrambleText<32> ("Tornavel does not start: ");
constexpr auto lockRefusalEnd = ScrambleText<64> (" is not a plain file of this user. Remove it and start again.");
constexpr auto cannotOpen = ScrambleText<32> (" cannot be opened: ");
constexpr auto cannotList = ScrambleText<192> (
    " can be written but not listed by you: what a save cut off by a kill leaves in it could never be found and "
    "removed. Make it yours to read too (chmod 700) and start again.");
constexpr auto cannotLock = ScrambleText<48> ("Tornavel does not start: it cannot lock ");
constexpr auto cannotLockEnd = ScrambleText<128> (
    ". The lock keeps a second copy from running with the same settings: start again once the folder can be "
    "written.");
constexpr int answerPollMs = 10;

/** The open file is of the given type (S_IFREG, S_IFIFO) and belongs to owner. */
bool IsOwned (int handle, mode_t type, uid_t owner)
{
    struct stat info;
    return ::fstat (handle, &info) == 0 && (info.st_mode & S_IFMT) == type && info.st_uid == owner;
}

/** Empty when only the owner can write the folder, else why it is refused. */
juce::String DescribeWriters (const juce::String& path, const FolderAccess& access)
{
    switch (access.writers)
    {
        case FolderAccess::everyone:
            return refusalStart.ToString() + path + writableByEveryone.ToString();
        case FolderAccess::user:
            return refusalStart.ToString() + path + writableByUser.ToString() + access.name.quoted() +
                   writableEnd.ToString();
        case FolderAccess::group:
            return refusalStart.ToString() + path + writableByGroup.ToString() + access.name.quoted() +
                   writableEnd.ToString();
        case FolderAccess::ownerOnly:
            break;
    }

    return {};
}

/** Whether the user may list the folder (read it), as the system decides. */
bool CanList (int folderHandle)
{
    const int handle = ::openat (folderHandle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (handle >= 0)
        ::close (handle);

    return handle >= 0;
}

/** Why the lock cannot be taken, in the system's words (a read-only file system, a
    folder the user may not write...). */
juce::String CannotLock (const juce::String& lockPath, int error)
{
    return cannotLock.ToString() + lockPath + ": " + juce::String (std::strerror (error)) + cannotLockEnd.ToString();
}
} // namespace

SingleInstance* SingleInstance::Instance = nullptr;

SingleInstance::SingleInstance (const juce::File& folder, uid_t ownerToUse, const Accounts& accounts) :
    SingleInstance (folder.getFullPathName(), ownerToUse, accounts)
{
}

SingleInstance::SingleInstance (const juce::String& folder, uid_t ownerToUse, const Accounts& accounts) :
    owner (ownerToUse), folderPath (folder)
{
    if (OpenFolder (accounts) && TakeLock())
        MakeWakeFifo();

    if (first)
        BecomeFirst();
}

void SingleInstance::BecomeFirst()
{
    first = true;

    if (Instance == nullptr)
        Instance = this;
}

SingleInstance::~SingleInstance()
{
    StopListening();

    // The wake goes before the lock, so that a copy starting now finds neither.
    if (wakeHandle >= 0)
    {
        ::close (wakeHandle);
        ::unlinkat (folderHandle, wakeFileName.ToString().toRawUTF8(), 0);
    }

    if (lockHandle >= 0)
        ::close (lockHandle);

    if (folderHandle >= 0)
        ::close (folderHandle);

    if (Instance == this)
        Instance = nullptr;
}

bool SingleInstance::OpenFolder (const Accounts& accounts)
{
    // The folder is opened as a path only: the lock needs no more of it than a save
    // does (search, and write to make the lock). Reading it is asked apart, below.
    const auto& path = folderPath;
    FileReplacer::MakeFolders (path);
    folderHandle = ::open (path.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    struct stat info;

    if (folderHandle < 0 || ::fstat (folderHandle, &info) != 0)
        refusal = refusalStart.ToString() + path + cannotOpen.ToString() + juce::String (std::strerror (errno)) + ".";
    else if (info.st_uid != owner)
        refusal = refusalStart.ToString() + path + ownedByAnother.ToString();
    else
        refusal = DescribeWriters (
            path, FolderAccess::Judge (info, owner, accounts, FolderAccess::ReadAccessList (folderHandle)));

    // A save cut off by a kill leaves a file under a name no one can guess; only a
    // folder that can be listed lets the next start find it.
    if (refusal.isEmpty() && !CanList (folderHandle))
        refusal = refusalStart.ToString() + path + cannotList.ToString();

    if (refusal.isEmpty())
        return true;

    first = false;

    if (folderHandle >= 0)
        ::close (folderHandle);

    folderHandle = -1;
    return false;
}

bool SingleInstance::TakeLock()
{
    const auto name = lockFileName.ToString();
    const auto lockPath = folderPath + "/" + name;
    lockHandle = ::openat (folderHandle, name.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openError = errno;

    // Something that is not the user's plain file stands where the lock goes (a link,
    // a folder, a FIFO).
    struct stat info;
    const bool standsThere = ::fstatat (folderHandle, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0;

    if ((lockHandle < 0 && standsThere && !(S_ISREG (info.st_mode) && info.st_uid == owner)) ||
        (lockHandle >= 0 && !IsOwned (lockHandle, S_IFREG, owner)))
        refusal = lockRefusalStart.ToString() + lockPath + lockRefusalEnd.ToString();
    else if (lockHandle < 0)
        refusal = CannotLock (lockPath, openError);
    else if (LockOpenFile())
        return true;
    else if (errno == EACCES || errno == EAGAIN)
        first = false; // another copy holds it
    else
        refusal = CannotLock (lockPath, errno);

    if (refusal.isNotEmpty())
    {
        first = false;

        if (lockHandle >= 0)
            ::close (lockHandle);

        lockHandle = -1;
    }

    return false;
}

bool SingleInstance::LockOpenFile()
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl (lockHandle, F_OFD_SETLK, &lock) == 0;
}

bool SingleInstance::TakeLockAgain()
{
    if (first || lockHandle < 0 || !LockOpenFile())
        return false;

    MakeWakeFifo();
    BecomeFirst();
    return true;
}

void SingleInstance::MakeWakeFifo()
{
    // Whatever a crashed copy (or anyone) left under the name is replaced. Opened for
    // reading and writing, the FIFO always has a writer, so it never reports an end
    // of file, and a later start that writes before the event loop listens is heard
    // once it does.
    const auto name = wakeFileName.ToString();
    ::unlinkat (folderHandle, name.toRawUTF8(), 0);

    if (::mkfifoat (folderHandle, name.toRawUTF8(), 0600) != 0)
        return;

    wakeHandle = ::openat (folderHandle, name.toRawUTF8(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

    if (wakeHandle >= 0 && !IsOwned (wakeHandle, S_IFIFO, owner))
    {
        ::close (wakeHandle);
        wakeHandle = -1;
    }
}

void SingleInstance::Listen (std::function<void()> onWake)
{
    if (!first || wakeHandle < 0)
        return;

    StopListening();
    wakeCallback = std::move (onWake);
    juce::LinuxEventLoop::registerFdCallback (wakeHandle, [this] (int) { DrainWakeups(); });
    listening = true;
}

void SingleInstance::StopListening()
{
    if (listening)
        juce::LinuxEventLoop::unregisterFdCallback (wakeHandle);

    listening = false;
    wakeCallback = nullptr;
}

void SingleInstance::DrainWakeups()
{
    char bytes[64];
    bool woken = false;

    while (::read (wakeHandle, bytes, sizeof (bytes)) > 0)
        woken = true;

    if (woken && wakeCallback)
        wakeCallback();
}

void SingleInstance::Answer()
{
    if (!first || lockHandle < 0)
        return;

    const uint32_t answers = ReadAnswerCount() + 1;
    [[maybe_unused]] const auto written = ::pwrite (lockHandle, &answers, sizeof (answers), 0);
}

uint32_t SingleInstance::ReadAnswerCount() const
{
    uint32_t answers = 0;
    return ::pread (lockHandle, &answers, sizeof (answers), 0) == (ssize_t) sizeof (answers) ? answers : 0;
}

bool SingleInstance::WakeRunningCopy (int timeoutMs) const
{
    if (first || lockHandle < 0)
        return false;

    // Without a reader the open fails (ENXIO) instead of blocking.
    const int handle =
        ::openat (folderHandle, wakeFileName.ToString().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

    if (handle < 0)
        return false;

    const auto answersBefore = ReadAnswerCount();
    const char wake = 1;
    const bool written = IsOwned (handle, S_IFIFO, owner) && ::write (handle, &wake, 1) == 1;
    ::close (handle);

    if (!written)
        return false;

    for (int waited = 0; waited < timeoutMs; waited += answerPollMs)
    {
        if (ReadAnswerCount() != answersBefore)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (answerPollMs));
    }

    return ReadAnswerCount() != answersBefore;
}
} // namespace Work
