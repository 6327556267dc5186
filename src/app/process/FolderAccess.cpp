/*
 * Works out who besides a folder's owner can write to it, and names them for display. Judge reads
 * the folder's mode bits, its POSIX access control list in the kernel's byte layout, and account
 * lookups through an Accounts object. SystemAccounts answers those lookups from the system
 * database; a different Accounts can be passed in instead. The checks run in a fixed order: write
 * by everyone, then named ACL users and groups, then the owning group. A group counts as the
 * owner's own when it is named after the owner, is the owner's primary group, has no other
 * members, and is nobody else's primary group.
 */
#include "app/process/FolderAccess.h"

#include "core/AccessList.h"
#include "core/SystemText.h"

#include <grp.h>
#include <pwd.h>

#include <cstdint>
#include <vector>

namespace Work
{
namespace
{
/** An account's name as the system database writes it, for comparing and showing: a
    name that is not valid text in its escaped form (which no other name has). */
juce::String AccountName (const char* bytes)
{
    return SystemText::ToText (bytes).value_or (SystemText::Escaped (bytes));
}

class SystemAccounts : public Accounts
{
public:
    bool FindUser (uid_t uid, juce::String& name, gid_t& primaryGroup) const override
    {
        // The returned record is only read here; its name is copied out through AccountName.
        const auto* user = ::getpwuid (uid);

        if (user == nullptr)
            return false;

        name = AccountName (user->pw_name);
        primaryGroup = user->pw_gid;
        return true;
    }

    bool FindGroup (gid_t gid, juce::String& name, juce::StringArray& members) const override
    {
        const auto* entry = ::getgrgid (gid);

        if (entry == nullptr)
            return false;

        name = AccountName (entry->gr_name);
        members.clear();

        // gr_mem is a null-terminated array of names; the array pointer itself is also checked for
        // null.
        for (auto** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
            members.add (AccountName (*member));

        return true;
    }

    // Scans every entry in the database, without stopping at the first match.
    bool IsPrimaryGroupOfAnother (gid_t gid, uid_t uid) const override
    {
        bool found = false;
        ::setpwent();

        while (const auto* user = ::getpwent())
            if (user->pw_gid == gid && user->pw_uid != uid)
                found = true;

        ::endpwent();
        return found;
    }
};

// If either lookup fails, the group is not treated as private. Example: for owner "player" with
// primary gid 100, group 100 named "player" whose only listed member is "player" is private,
// unless some other user also has gid 100.
bool IsPrivateGroup (gid_t gid, uid_t owner, const Accounts& accounts)
{
    juce::String userName, groupName;
    gid_t primaryGroup = 0;
    juce::StringArray members;

    if (!accounts.FindUser (owner, userName, primaryGroup) || !accounts.FindGroup (gid, groupName, members))
        return false;

    members.removeString (userName);
    return gid == primaryGroup && groupName == userName && members.isEmpty() &&
           !accounts.IsPrimaryGroupOfAnother (gid, owner);
}

juce::String UserName (uid_t uid, const Accounts& accounts)
{
    juce::String name;
    gid_t primaryGroup = 0;
    // When the account is unknown, the number is shown instead, so uid 1001 appears as "1001".
    return accounts.FindUser (uid, name, primaryGroup) ? name : juce::String ((int) uid);
}

juce::String GroupName (gid_t gid, const Accounts& accounts)
{
    juce::String name;
    juce::StringArray members;
    return accounts.FindGroup (gid, name, members) ? name : juce::String ((int) gid);
}

// The system's layout of an access control list: a version word, then entries of a
// tag, permissions and an id, little-endian (the kernel's posix_acl_xattr format).
constexpr uint32_t aclVersion = 2;
constexpr uint16_t aclUser = 0x02, aclGroupObject = 0x04, aclGroup = 0x08, aclMask = 0x10;
constexpr uint16_t aclWrite = 0x02;
constexpr size_t aclHeaderSize = 4, aclEntrySize = 8;

struct AclEntry
{
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
};

// Assembles size bytes starting at at, with the last byte most significant; bytes 02 00 00 00 give
// 2. The caller must make sure the bytes lie inside the string.
uint32_t LittleEndian (const std::string& bytes, size_t at, size_t size)
{
    uint32_t value = 0;

    for (size_t i = size; i-- > 0;)
        value = (value << 8) | (uint8_t) bytes[at + i];

    return value;
}

/** The entries of a list in the system's layout; none when it is empty or not one. */
std::vector<AclEntry> EntriesOf (const std::string& list)
{
    std::vector<AclEntry> entries;

    if (list.size() < aclHeaderSize || LittleEndian (list, 0, 4) != aclVersion)
        return entries;

    // A trailing partial entry is dropped: a 23-byte list has a 4-byte header and two full 8-byte
    // entries.
    for (size_t at = aclHeaderSize; at + aclEntrySize <= list.size(); at += aclEntrySize)
        entries.push_back ({ (uint16_t) LittleEndian (list, at, 2), (uint16_t) LittleEndian (list, at + 2, 2),
                             LittleEndian (list, at + 4, 4) });

    return entries;
}
} // namespace

const Accounts& Accounts::System()
{
    static const SystemAccounts accounts;
    return accounts;
}

std::string FolderAccess::ReadAccessList (int folderHandle) { return AccessList::Read (folderHandle); }

FolderAccess FolderAccess::Judge (const struct stat& folder, uid_t owner, const Accounts& accounts,
                                  const std::string& accessList)
{
    // World write is decided before any ACL entry is looked at.
    if ((folder.st_mode & S_IWOTH) != 0)
        return { everyone, {} };

    const auto entries = EntriesOf (accessList);
    // Without a mask entry, nothing is masked. A group-object entry, when present, takes the place
    // of the mode's group-write bit.
    auto mask = (uint16_t) aclWrite;
    bool groupWrites = (folder.st_mode & S_IWGRP) != 0;

    for (const auto& entry : entries)
    {
        if (entry.tag == aclMask)
            mask = entry.permissions;
        else if (entry.tag == aclGroupObject)
            groupWrites = (entry.permissions & aclWrite) != 0;
    }

    groupWrites = groupWrites && (mask & aclWrite) != 0;

    for (const auto& entry : entries)
    {
        // Entries run in list order and the first writer found is returned. A user entry for the
        // owner, and a group entry for a private group, are passed over.
        if ((entry.permissions & mask & aclWrite) == 0)
            continue;

        if (entry.tag == aclUser && entry.id != owner)
            return { user, UserName (entry.id, accounts) };

        if (entry.tag == aclGroup && !IsPrivateGroup (entry.id, owner, accounts))
            return { group, GroupName (entry.id, accounts) };
    }

    // The owning group counts only when it can write and is not private to the owner.
    if (!groupWrites || IsPrivateGroup (folder.st_gid, owner, accounts))
        return { ownerOnly, {} };

    return { group, GroupName (folder.st_gid, accounts) };
}
} // namespace Work
