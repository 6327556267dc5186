#pragma once

#include <string>

namespace Work
{
/** The folder part of an absolute path, by its text: "/" for a name in the root. The
    system's path walk is LinkResolver's; this only cuts a path already walked. */
inline std::string FolderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr (0, slash);
}

/** The last part of a path. */
inline std::string NameOf (const std::string& path) { return path.substr (path.rfind ('/') + 1); }
} // namespace Work
