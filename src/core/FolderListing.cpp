/*
 * Lists a folder's entries with opendir and readdir, skipping "." and "..". Each raw name is
 * converted once by SystemText, or kept in its escaped form when that fails. Each entry is marked
 * a folder when fstatat, following links, finds one.
 */
#include "core/FolderListing.h"

#include "core/SystemText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace Work::FolderListing
{
std::vector<Entry> List (const juce::String& folder, int& error)
{
    std::vector<Entry> entries;
    DIR* handle = ::opendir (folder.toRawUTF8());
    // errno is read before any other call can change it; on success error is set to 0.
    error = handle == nullptr ? errno : 0;

    if (handle == nullptr)
        return entries;

    while (const auto* entry = ::readdir (handle))
    {
        const char* bytes = entry->d_name;

        if (std::strcmp (bytes, ".") == 0 || std::strcmp (bytes, "..") == 0)
            continue;

        // A link counts as what it leads to, as the system opens it.
        struct stat info;
        // A name that fstatat cannot look up, such as a broken link, is listed as not a folder.
        const bool isFolder = ::fstatat (::dirfd (handle), bytes, &info, 0) == 0 && S_ISDIR (info.st_mode);
        const auto text = SystemText::ToText (bytes);
        entries.push_back (
            { text.value_or (SystemText::Escaped (bytes)), text.has_value(), isFolder, bytes[0] == '.' });
    }

    ::closedir (handle);
    return entries;
}
} // namespace Work::FolderListing
