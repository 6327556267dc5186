/*
 * Keeps one running copy per folder. The constructor takes a POSIX write lock on a lock file in
 * that folder and, only when it gets the lock, recreates a FIFO beside it and keeps it open.
 * Listen hands that FIFO to the event loop, where DrainWakeups empties it and calls the stored
 * callback. WakeRunningCopy, run by a later start, writes one byte into the FIFO. The destructor
 * stops listening, then removes the FIFO and releases the lock.
 */
#include "ui/app/SingleInstance.h"

#include "core/ScrambledText.h"

#include <juce_events/juce_events.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Work
{
namespace
{
constexpr auto lockFileName = ScrambleText<16> ("instance.lock");
constexpr auto wakeFileName = ScrambleText<16> ("instance.wake");

int OpenFile (const juce::File& file, int flags) { return ::open (file.getFullPathName().toRawUTF8(), flags, 0600); }

bool IsFifo (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}
} // namespace

SingleInstance* SingleInstance::Instance = nullptr;

SingleInstance::SingleInstance (const juce::File& folder) : wakeFile (folder.getChildFile (wakeFileName.ToString()))
{
    Instance = this;
    folder.createDirectory();
    lockHandle = OpenFile (folder.getChildFile (lockFileName.ToString()), O_RDWR | O_CREAT | O_CLOEXEC);

    // A lock file that cannot be opened leaves first true and both handles at -1, so the start
    // goes on but Listen does nothing.
    if (lockHandle < 0)
        return;

    // A zeroed l_start and l_len lock the whole file, however long it grows.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;

    if (::fcntl (lockHandle, F_SETLK, &lock) != 0)
    {
        // EACCES and EAGAIN are how F_SETLK reports a lock held by another process; any other
        // error also counts as first, with no FIFO.
        first = !(errno == EACCES || errno == EAGAIN);
        return;
    }

    // Whatever a crashed copy left is replaced. Opened for reading and writing, the
    // FIFO always has a writer, so it never reports an end of file, and a later
    // start that writes before the event loop listens is heard once it does.
    const auto wakePath = wakeFile.getFullPathName();
    ::unlink (wakePath.toRawUTF8());

    if (::mkfifo (wakePath.toRawUTF8(), 0600) == 0)
        wakeHandle = OpenFile (wakeFile, O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

SingleInstance::~SingleInstance()
{
    // Unregistered before the descriptor is closed, so the event loop never watches a closed
    // descriptor.
    StopListening();

    if (wakeHandle >= 0)
    {
        ::close (wakeHandle);
        ::unlink (wakeFile.getFullPathName().toRawUTF8());
    }

    if (lockHandle >= 0)
        ::close (lockHandle);

    Instance = nullptr;
}

void SingleInstance::Listen (std::function<void()> onWake)
{
    if (!first || wakeHandle < 0)
        return;

    // A second Listen replaces the earlier callback instead of registering the descriptor twice.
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

    // The loop ends when the nonblocking read finds nothing left; several bytes waiting give one
    // callback.
    while (::read (wakeHandle, bytes, sizeof (bytes)) > 0)
        woken = true;

    if (woken && wakeCallback)
        wakeCallback();
}

bool SingleInstance::WakeRunningCopy (const juce::File& folder)
{
    const auto file = folder.getChildFile (wakeFileName.ToString());

    // lstat does not follow links, so a link at that path is never written through.
    if (!IsFifo (file))
        return false;

    // Without a reader the open fails (ENXIO) instead of blocking.
    const int handle = OpenFile (file, O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (handle < 0)
        return false;

    const char wake = 1;
    const bool written = ::write (handle, &wake, 1) == 1;
    ::close (handle);
    return written;
}
} // namespace Work
