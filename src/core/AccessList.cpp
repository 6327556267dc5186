#include "core/AccessList.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace Work::AccessList
{
namespace
{
/** get (buffer, size) asks the system as getxattr does. */
template <typename Get>
std::string ReadWith (Get&& get)
{
    for (;;)
    {
        const auto size = get (nullptr, 0);

        if (size <= 0)
            return {};

        std::string list ((size_t) size, '\0');
        const auto read = get (list.data(), list.size());

        // It may have grown in between: asked again.
        if (read >= 0 || errno != ERANGE)
        {
            list.resize ((size_t) std::max<ssize_t> (read, 0));
            return list;
        }
    }
}
} // namespace

std::string Read (int handle)
{
    auto list =
        ReadWith ([handle] (void* buffer, size_t size) { return ::fgetxattr (handle, attribute, buffer, size); });

    // A handle opened as a path only (O_PATH) is read through its name in /proc,
    // which names the very file it holds.
    if (list.empty() && errno == EBADF)
        list = ReadWith ([name = "/proc/self/fd/" + std::to_string (handle)] (void* buffer, size_t size)
                         { return ::getxattr (name.c_str(), attribute, buffer, size); });

    return list;
}

std::string Read (const std::string& path)
{
    return ReadWith ([&path] (void* buffer, size_t size)
                     { return ::lgetxattr (path.c_str(), attribute, buffer, size); });
}
} // namespace Work::AccessList
