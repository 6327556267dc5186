#include "core/LinkResolver.h"

#include "core/PathText.h"
#include "core/SystemText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string>
#include <utility>

namespace Work::LinkResolver
{
namespace
{
std::string Join (const std::string& folder, const std::string& name)
{
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

/** The parts of a name, in order; a name that ends with a slash ends with an empty
    part, which asks for a folder as the slash does (without a lookup in it: unlike a
    "." it needs no right to search that folder). */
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
        parts.push_back ({});

    return parts;
}

/** A handle that only names a place (O_PATH), closed with its owner. */
class Place
{
public:
    explicit Place (int handleToUse = -1) noexcept : handle (handleToUse) {}
    Place (Place&& other) noexcept : handle (std::exchange (other.handle, -1)) {}
    ~Place() { Close(); }

    Place& operator= (Place&& other) noexcept
    {
        Close();
        handle = std::exchange (other.handle, -1);
        return *this;
    }

    int Get() const noexcept { return handle; }

    /** The part in this folder, looked up by the system without following a link. */
    Place Open (const std::string& part) const
    {
        return Place (::openat (handle, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }

private:
    void Close() noexcept
    {
        if (handle >= 0)
            ::close (handle);
    }

    int handle;
};

Place OpenRoot() { return Place (::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); }

/** What the walk has reached so far. */
enum class Reached
{
    folder,   ///< a folder that exists
    missing,  ///< a name that does not exist (yet)
    notFolder ///< a file, pipe or device: nothing can follow it
};
} // namespace

Result Resolve (const juce::File& named) { return Resolve (named.getFullPathName()); }

Result Resolve (const juce::String& name)
{
    const auto refused = [&name] (int error) { return Result { juce::File (name), error }; };
    const std::string rootFolder = "/";
    auto parts = PartsOf (name.toStdString());
    auto path = rootFolder;
    auto folder = OpenRoot();
    auto reached = Reached::folder;
    int hops = 0;

    if (folder.Get() < 0)
        return refused (errno);

    while (!parts.empty())
    {
        const auto part = std::move (parts.front());
        parts.pop_front();

        if (reached == Reached::notFolder)
            return refused (ENOTDIR);

        if (reached == Reached::missing)
        {
            if (part.empty() || part == "." || part == "..")
                return refused (ENOENT);

            path = Join (path, part);
            continue;
        }

        if (part.empty())
            continue;

        // The system's own lookup, with the user's permissions: for ".." too, which
        // needs the right to search the folder it climbs out of.
        auto next = folder.Open (part);
        struct stat info;

        if (next.Get() < 0 || ::fstat (next.Get(), &info) != 0)
        {
            if (errno != ENOENT)
                return refused (errno);

            path = Join (path, part);
            reached = Reached::missing;
            continue;
        }

        if (!S_ISLNK (info.st_mode))
        {
            path = part == "." ? path : part == ".." ? FolderOf (path) : Join (path, part);
            reached = S_ISDIR (info.st_mode) ? Reached::folder : Reached::notFolder;
            folder = std::move (next);
            continue;
        }

        if (hops++ == maxHops)
            return refused (ELOOP);

        // The link that was looked up, not whatever has its name by now.
        std::string target (PATH_MAX, '\0');
        const auto length = ::readlinkat (next.Get(), "", target.data(), target.size());

        if (length <= 0)
            return refused (length < 0 ? errno : ENOENT);

        // The target is walked in the link's place, from the folder that holds it.
        target.resize ((size_t) length);
        auto targetParts = PartsOf (target);
        parts.insert (parts.begin(), targetParts.begin(), targetParts.end());

        if (target[0] == '/')
        {
            path = rootFolder;
            folder = OpenRoot();

            if (folder.Get() < 0)
                return refused (errno);
        }
    }

    // A link's target comes from the system as bytes; a name that is not valid text
    // has no juce::File, and is refused rather than turned into another name.
    const auto text = SystemText::ToText (path);
    return text ? Result { juce::File (*text), 0 } : refused (EILSEQ);
}
} // namespace Work::LinkResolver
