#include "core/FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace Work::FileReplacer
{
namespace
{
int MakeFolders (const std::string& folder)
{
    struct stat info;

    if (::stat (folder.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode) ? 0 : ENOTDIR;

    if (errno != ENOENT)
        return errno;

    if (const auto slash = folder.rfind ('/'); slash != 0 && slash != std::string::npos)
        if (const auto error = MakeFolders (folder.substr (0, slash)); error != 0)
            return error;

    return ::mkdir (folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

int WriteAll (int handle, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (handle, data, size);

        if (written < 0 && errno != EINTR)
            return errno;

        data += std::max<ssize_t> (written, 0);
        size -= (size_t) std::max<ssize_t> (written, 0);
    }

    return 0;
}

/** The owner first, since a change of owner clears set-id bits. A user may not give a
    file away: it then stays the user's, without the old file's set-id bits. */
int TakeModeAndOwner (int handle, const struct stat& old)
{
    const bool sameOwner = old.st_uid == ::geteuid() && old.st_gid == ::getegid();
    const bool ownerKept = sameOwner || ::fchown (handle, old.st_uid, old.st_gid) == 0;
    const auto mode = (ownerKept ? old.st_mode : old.st_mode & ~(mode_t) (S_ISUID | S_ISGID)) & 07777;
    return ::fchmod (handle, mode) == 0 ? 0 : errno;
}
} // namespace

int Replace (const juce::File& file, const void* data, size_t size)
{
    const auto path = file.getFullPathName().toStdString();
    const auto folder = file.getParentDirectory().getFullPathName().toStdString();

    if (const auto error = MakeFolders (folder); error != 0)
        return error;

    struct stat old;
    const bool replacing = ::stat (path.c_str(), &old) == 0 && S_ISREG (old.st_mode);

    // Made for the user only (mkostemp), until it takes the old file's mode.
    auto temporary = path + ".saving-XXXXXX";
    const int handle = ::mkostemp (temporary.data(), O_CLOEXEC);

    if (handle < 0)
        return errno;

    auto error = WriteAll (handle, static_cast<const char*> (data), size);

    if (error == 0 && replacing)
        error = TakeModeAndOwner (handle, old);

    if (error == 0 && ::fsync (handle) != 0)
        error = errno;

    if (::close (handle) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename (temporary.c_str(), path.c_str()) != 0)
        error = errno;

    if (error != 0)
        ::unlink (temporary.c_str());

    return error;
}
} // namespace Work::FileReplacer
