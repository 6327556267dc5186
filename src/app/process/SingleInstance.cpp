#include "app/process/SingleInstance.h"

#include "core/FileReplacer.h"
#include "core/ScrambledText.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <chrono>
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

bool EntryExists (int folderHandle, const char* name)
{
    struct stat info;
    return ::fstatat (folderHandle, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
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
    const auto& path = folderPath;
    FileReplacer::MakeFolders (path);
    folderHandle = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    struct stat info;
    const bool known = folderHandle >= 0 ? ::fstat (folderHandle, &info) == 0
                                         : ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);

    if (known && info.st_uid != owner)
        refusal = refusalStart.ToString() + path + ownedByAnother.ToString();
    else if (known)
        refusal = DescribeWriters (
            path, FolderAccess::Judge (info, owner, accounts,
                                       folderHandle >= 0 ? FolderAccess::ReadAccessList (folderHandle) : ""));

    if (refusal.isNotEmpty())
        first = false;

    if (folderHandle >= 0 && !first)
    {
        ::close (folderHandle);
        folderHandle = -1;
    }

    return folderHandle >= 0;
}

bool SingleInstance::TakeLock()
{
    const auto name = lockFileName.ToString();
    lockHandle = ::openat (folderHandle, name.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    // Something that is not the user's plain file stands where the lock goes (a link,
    // a folder, a FIFO). Where nothing stands and nothing can be made (a read-only
    // folder), the lock counts as free.
    if ((lockHandle < 0 && EntryExists (folderHandle, name.toRawUTF8())) ||
        (lockHandle >= 0 && !IsOwned (lockHandle, S_IFREG, owner)))
    {
        refusal = lockRefusalStart.ToString() + folderPath + "/" + name + lockRefusalEnd.ToString();
        first = false;

        if (lockHandle >= 0)
            ::close (lockHandle);

        lockHandle = -1;
        return false;
    }

    if (lockHandle < 0)
        return false;

    if (LockOpenFile())
        return true;

    first = !(errno == EACCES || errno == EAGAIN);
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
