#include "core/FileReplacer.h"

#include "core/AccessList.h"
#include "core/PathText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace Work::FileReplacer
{
namespace
{
constexpr char temporaryInfix[] = ".saving-";
constexpr char temporaryLetters[] = "XXXXXX";

/** Flushes the folder's entries (a name made, renamed or removed in it) to the disk.
    A file system that cannot flush a folder (EINVAL), or a folder that cannot be
    opened to flush it, is not a failure. */
int FlushFolder (const std::string& folder)
{
    const int handle = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (handle < 0)
        return 0;

    const int error = flushToDisk (handle) == 0 || errno == EINVAL ? 0 : errno;
    ::close (handle);
    return error;
}

/** Whether name is one that mkostemp makes from the file's name and the pattern. */
bool IsTemporaryOf (const std::string& name, const std::string& fileName)
{
    const auto prefix = fileName + temporaryInfix;
    const auto letters = std::strlen (temporaryLetters);

    return name.size() == prefix.size() + letters && name.compare (0, prefix.size(), prefix) == 0 &&
           std::all_of (name.begin() + (ptrdiff_t) prefix.size(), name.end(),
                        [] (char c)
                        { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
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
    file away: it then stays the user's, without the old file's set-id bits. The access
    control list last: it sets the mode's permission bits as the old file's list did.
    One that the new file took from the folder's default list goes, as the old file
    had none. */
int TakeWhatTheOldFileHad (int handle, const struct stat& old, const std::string& path)
{
    const bool sameOwner = old.st_uid == ::geteuid() && old.st_gid == ::getegid();
    const bool ownerKept = sameOwner || ::fchown (handle, old.st_uid, old.st_gid) == 0;
    const auto mode = (ownerKept ? old.st_mode : old.st_mode & ~(mode_t) (S_ISUID | S_ISGID)) & 07777;

    if (::fchmod (handle, mode) != 0)
        return errno;

    const auto list = AccessList::Read (path);

    if (list.empty())
        return ::fremovexattr (handle, AccessList::attribute) == 0 || errno == ENODATA || errno == ENOTSUP ? 0 : errno;

    return ::fsetxattr (handle, AccessList::attribute, list.data(), list.size(), 0) == 0 ? 0 : errno;
}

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

    if (::mkdir (folder.c_str(), 0700) != 0)
        return errno == EEXIST ? 0 : errno;

    return FlushFolder (FolderOf (folder));
}
} // namespace

int (*flushToDisk) (int handle) = ::fsync;

int MakeFolders (const juce::String& folder) { return MakeFolders (folder.toStdString()); }

void RemoveLeftovers (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    const auto fileName = NameOf (path);
    DIR* folder = ::opendir (FolderOf (path).c_str());

    if (folder == nullptr)
        return;

    bool removed = false;

    while (const auto* entry = ::readdir (folder))
    {
        struct stat info;

        // Never a link, a folder or another user's file that happens to match.
        if (IsTemporaryOf (entry->d_name, fileName) &&
            ::fstatat (::dirfd (folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode) &&
            info.st_uid == ::geteuid())
            removed = ::unlinkat (::dirfd (folder), entry->d_name, 0) == 0 || removed;
    }

    ::closedir (folder);

    if (removed)
        FlushFolder (FolderOf (path));
}

Outcome Replace (const juce::File& file, const void* data, size_t size)
{
    const auto path = file.getFullPathName().toStdString();
    const auto folder = FolderOf (path);

    if (const auto error = MakeFolders (folder); error != 0)
        return { error };

    RemoveLeftovers (file);

    struct stat old;
    const bool replacing = ::stat (path.c_str(), &old) == 0 && S_ISREG (old.st_mode);

    // Made for the user only (mkostemp), until it takes the old file's mode.
    auto temporary = path + temporaryInfix + temporaryLetters;
    const int handle = ::mkostemp (temporary.data(), O_CLOEXEC);

    if (handle < 0)
        return { errno };

    auto error = WriteAll (handle, static_cast<const char*> (data), size);

    if (error == 0 && replacing)
        error = TakeWhatTheOldFileHad (handle, old, path);

    if (error == 0 && flushToDisk (handle) != 0)
        error = errno;

    if (::close (handle) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename (temporary.c_str(), path.c_str()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (temporary.c_str());
        return { error };
    }

    return { FlushFolder (folder), true };
}
} // namespace Work::FileReplacer
