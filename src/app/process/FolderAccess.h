#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace Work
{
/**
    The user accounts, as far as the settings folder check needs them: the system's
    account database, or a made-up one in tests.
*/
class Accounts
{
public:
    virtual ~Accounts() = default;

    /** The user's name and primary group; false when there is no such user. */
    virtual bool FindUser (uid_t uid, juce::String& name, gid_t& primaryGroup) const = 0;

    /** The group's name and the users listed as its members; false when there is no
        such group. */
    virtual bool FindGroup (gid_t gid, juce::String& name, juce::StringArray& members) const = 0;

    /** True when a user other than uid has gid as primary group. */
    virtual bool IsPrimaryGroupOfAnother (gid_t gid, uid_t uid) const = 0;

    /** The system's accounts (the passwd and group databases). */
    static const Accounts& System();
};

/**
    Who besides its owner can write a folder of that owner.

    A folder that its group can write counts as the owner's alone when the group is
    the owner's private group: the owner's primary group, named as the owner, with no
    other user in it (none listed besides the owner, and no other user's primary
    group). Systems that give each user such a group often make new folders group
    writable. Any other group that can write, and a folder that every user can
    write, let other users in.

    A folder with an access control list is judged by its entries, as the system
    applies them: a named user other than the owner, or a named group other than the
    owner's private one, whose entry gives write within the list's mask lets others
    in; the owning group writes when its own entry does within the mask (the mode's
    group bits show the mask then, not the group's rights).
*/
struct FolderAccess
{
    enum Writers
    {
        ownerOnly, ///< no one else can write it (a private group's included)
        user,      ///< a user named in the folder's access control list
        group,     ///< the users of a group other than the owner's private one
        everyone   ///< every user
    };

    Writers writers = ownerOnly;
    juce::String name; ///< the user or group that lets others write; its number when it has no name

    /** The folder's access control list as the system stores it (the extended
        attribute system.posix_acl_access); empty when it has none, or when its file
        system has none. */
    static std::string ReadAccessList (int folderHandle);

    static FolderAccess Judge (const struct stat& folder, uid_t owner, const Accounts& accounts,
                               const std::string& accessList = {});
};
} // namespace Work
