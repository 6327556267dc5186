#include "app/process/FolderAccess.h"

#include <grp.h>
#include <pwd.h>

namespace Work
{
namespace
{
class SystemAccounts : public Accounts
{
public:
    bool FindUser (uid_t uid, juce::String& name, gid_t& primaryGroup) const override
    {
        const auto* user = ::getpwuid (uid);

        if (user == nullptr)
            return false;

        name = juce::String::fromUTF8 (user->pw_name);
        primaryGroup = user->pw_gid;
        return true;
    }

    bool FindGroup (gid_t gid, juce::String& name, juce::StringArray& members) const override
    {
        const auto* entry = ::getgrgid (gid);

        if (entry == nullptr)
            return false;

        name = juce::String::fromUTF8 (entry->gr_name);
        members.clear();

        for (auto** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
            members.add (juce::String::fromUTF8 (*member));

        return true;
    }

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
} // namespace

const Accounts& Accounts::System()
{
    static const SystemAccounts accounts;
    return accounts;
}

FolderAccess FolderAccess::Judge (const struct stat& folder, uid_t owner, const Accounts& accounts)
{
    if ((folder.st_mode & S_IWOTH) != 0)
        return { everyone, {} };

    if ((folder.st_mode & S_IWGRP) == 0 || IsPrivateGroup (folder.st_gid, owner, accounts))
        return { ownerOnly, {} };

    juce::String name;
    juce::StringArray members;

    if (!accounts.FindGroup (folder.st_gid, name, members))
        name = juce::String ((int) folder.st_gid);

    return { group, name };
}
} // namespace Work
