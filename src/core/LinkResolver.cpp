#include "core/LinkResolver.h"

#include "core/PathText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string>

namespace Work::LinkResolver
{
namespace
{
std::string Join (const std::string& folder, const std::string& name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

/** The parts of a name, in order; a name that ends with a slash ends with "." too,
    which asks for a folder as the slash does. */
std::deque<std::string> PartsOf (const std::string& name)
{
    std::deque<std::string> parts;

    for (size_t start = 0; start < name.size();)
    {
        const auto slash = std::min (name.find ('/', start), name.size());

        if (slash > start)
            parts.push_back (name.substr (start, slash - start));

        start = slash + 1;
    }

    if (!name.empty() && name.back() == '/')
        parts.push_back (".");

    return parts;
}

/** What the walk has reached so far. */
enum class Reached
{
    folder,   ///< a folder that exists
    missing,  ///< a name that does not exist (yet)
    notFolder ///< a file, pipe or device: nothing can follow it
};
} // namespace

Result Resolve (const juce::File& named)
{
    const std::string rootFolder = "/";
    auto parts = PartsOf (named.getFullPathName().toStdString());
    auto path = rootFolder;
    auto reached = Reached::folder;
    int hops = 0;

    while (!parts.empty())
    {
        const auto part = std::move (parts.front());
        parts.pop_front();

        if (reached == Reached::notFolder)
            return { named, ENOTDIR };

        if (part == "." || part == "..")
        {
            if (reached == Reached::missing)
                return { named, ENOENT };

            path = part == ".." ? FolderOf (path) : path;
            continue;
        }

        const auto next = Join (path, part);
        struct stat info;

        if (reached == Reached::missing || ::lstat (next.c_str(), &info) != 0)
        {
            if (reached != Reached::missing && errno != ENOENT)
                return { named, errno };

            path = next;
            reached = Reached::missing;
            continue;
        }

        if (!S_ISLNK (info.st_mode))
        {
            path = next;
            reached = S_ISDIR (info.st_mode) ? Reached::folder : Reached::notFolder;
            continue;
        }

        if (hops++ == maxHops)
            return { named, ELOOP };

        std::string target (PATH_MAX, '\0');
        const auto length = ::readlink (next.c_str(), target.data(), target.size());

        if (length <= 0)
            return { named, length < 0 ? errno : ENOENT };

        // The target is walked in the link's place, from the folder that holds it.
        target.resize ((size_t) length);
        auto targetParts = PartsOf (target);
        parts.insert (parts.begin(), targetParts.begin(), targetParts.end());

        if (target[0] == '/')
            path = rootFolder;
    }

    return { juce::File (path), 0 };
}
} // namespace Work::LinkResolver
