#include "core/LinkResolver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace Work::LinkResolver
{
namespace
{
std::string Join (const std::string& folder, const std::string& name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

std::string FolderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr (0, slash);
}

std::string NameOf (const std::string& path) { return path.substr (path.rfind ('/') + 1); }

/** The folder as the system finds it, its links followed; the part of it that does not
    exist yet is kept as named, below the real part that does. ELOOP sets error. */
std::string RealFolder (const std::string& folder, int& error)
{
    if (char* real = ::realpath (folder.c_str(), nullptr))
    {
        std::string result (real);
        std::free (real);
        return result;
    }

    if (errno == ELOOP)
        error = ELOOP;

    if (errno != ENOENT || folder == "/")
        return folder;

    return Join (RealFolder (FolderOf (folder), error), NameOf (folder));
}
} // namespace

Result Resolve (const juce::File& named)
{
    const auto original = named.getFullPathName().toStdString();
    auto path = original;

    for (int hops = 0;; ++hops)
    {
        int error = 0;
        const auto folder = RealFolder (FolderOf (path), error);

        if (error != 0)
            return { named, error };

        const auto file = Join (folder, NameOf (path));
        struct stat info;

        if (::lstat (file.c_str(), &info) != 0 || !S_ISLNK (info.st_mode))
        {
            // Links in the folders count towards the system's limit too: let it judge.
            if (::stat (original.c_str(), &info) != 0 && errno == ELOOP)
                return { named, ELOOP };

            return { juce::File (file), 0 };
        }

        if (hops == maxHops)
            return { named, ELOOP };

        std::string target (PATH_MAX, '\0');
        const auto length = ::readlink (file.c_str(), target.data(), target.size());

        if (length < 0)
            return { named, errno };

        target.resize ((size_t) length);
        path = !target.empty() && target[0] == '/' ? target : Join (folder, target);
    }
}
} // namespace Work::LinkResolver
