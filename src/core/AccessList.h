#pragma once

#include <string>

/**
    A file's access control list as the system stores it: the extended attribute
    system.posix_acl_access, in the kernel's layout (a version word, then entries of
    a tag, permissions and an id).
*/
namespace Work::AccessList
{
constexpr const char* attribute = "system.posix_acl_access";

/** The list of an open file or folder, also one opened as a path only (O_PATH);
    empty when it has none, or when its file system has none. */
std::string Read (int handle);

/** The same for a file named by its path, which is not followed when it is a link. */
std::string Read (const std::string& path);
} // namespace Work::AccessList
