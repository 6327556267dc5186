// The single-copy lock and the wake FIFO against what may stand in the settings
// folder: links, plain files, folders that others own or can write.

#include "app/process/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/ScopedNoReadOverride.h"
#include "ui/JuceGuiEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Work
{
namespace
{
class SingleInstanceTest : public ::testing::Test
{
protected:
    ~SingleInstanceTest() override { base.deleteRecursively(); }

    static mode_t TypeOf (const juce::File& file)
    {
        struct stat info;
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    }

    static mode_t PermissionsOf (const juce::File& file)
    {
        struct stat info;
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    static void Link (const juce::File& target, const juce::File& link)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    }

    void MakeFolder (mode_t permissions)
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), permissions), 0);
    }

    /** Gives the folder the access control list entries (as setfacl -m takes them). */
    void GiveAccessList (const juce::String& entries)
    {
        const auto command = "setfacl -m " + entries + " " + folder.getFullPathName().quoted() + " 2>&1";
        ASSERT_EQ (std::system (command.toRawUTF8()), 0)
            << "setfacl could not give " << folder.getFullPathName()
            << " an access control list: the tests need the acl package and a file system with ACL support";
    }

    juce::File base = GuiTest::MakeTempFolder ("tornavel-instance");
    juce::File folder = base.getChildFile ("Tornavel");
    juce::File lock = folder.getChildFile ("instance.lock");
    juce::File wake = folder.getChildFile ("instance.wake");
    juce::File outside = base.getChildFile ("elsewhere");
    const juce::String outsideText { "a file of the user outside the settings folder" };
};

/** Accounts made up around the test folder's group: the user "player", and the
    group the folder gets, as the case says. */
struct MadeUpAccounts : Accounts
{
    enum Group
    {
        sharedGroup,    ///< "audio", with the user and another member
        privateGroup,   ///< "player", the user's primary group, no member listed
        privateListed,  ///< the same, with the user listed as its one member
        anotherMember,  ///< named as the user, but another user listed too
        anotherPrimary, ///< named as the user, but another user's primary group too
        notPrimary      ///< named as the user, but not the user's primary group
    };

    Group kind = sharedGroup;
    gid_t folderGroup = 0;
    uid_t player = ::geteuid();

    /** The player and the folder's group are made up; other users and groups (named
        in access control lists) are the system's. */
    bool FindUser (uid_t uid, juce::String& name, gid_t& primaryGroup) const override
    {
        if (uid != player)
            return System().FindUser (uid, name, primaryGroup);

        name = "player";
        primaryGroup = kind == notPrimary ? folderGroup + 1 : folderGroup;
        return true;
    }

    bool FindGroup (gid_t gid, juce::String& name, juce::StringArray& members) const override
    {
        if (gid != folderGroup)
            return System().FindGroup (gid, name, members);

        name = kind == sharedGroup ? "audio" : "player";
        members.clear();

        if (kind == sharedGroup || kind == anotherMember)
            members.add ("bandmate");
        if (kind == sharedGroup || kind == privateListed)
            members.add ("player");

        return true;
    }

    bool IsPrimaryGroupOfAnother (gid_t, uid_t) const override { return kind == anotherPrimary; }
};

TEST_F (SingleInstanceTest, WhatStandsInTheFolderIsNeverFollowedAndAnUnsafeFolderGetsNothing)
{
    using Group = MadeUpAccounts::Group;

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        uid_t owner;
        bool refused;
        Group group = Group::sharedGroup;
        const char* refusalSays = "";
    };

    const auto user = ::geteuid();
    const Case cases[] = {
        { "a missing folder", [] {}, user, false },
        { "a link as lock",
          [this]
          {
              MakeFolder (0700);
              Link (outside, lock);
          },
          user, true },
        { "a folder as lock",
          [this]
          {
              MakeFolder (0700);
              ASSERT_TRUE (lock.createDirectory().wasOk());
          },
          user, true },
        { "a link as wake",
          [this]
          {
              MakeFolder (0700);
              ASSERT_TRUE (outside.replaceWithText (outsideText));
              Link (outside, wake);
          },
          user, false },
        { "a plain file as wake",
          [this]
          {
              MakeFolder (0700);
              ASSERT_TRUE (wake.replaceWithText (outsideText));
          },
          user, false },
        { "a folder others can write", [this] { MakeFolder (0777); }, user, true, Group::sharedGroup, "every user" },
        { "a folder its shared group can write", [this] { MakeFolder (0770); }, user, true, Group::sharedGroup,
          "group \"audio\"" },
        { "a folder of another user", [this] { MakeFolder (0700); }, user + 1, true },
        { "a folder the user's private group can write", [this] { MakeFolder (0770); }, user, false,
          Group::privateGroup },
        { "a folder made with umask 002", [this] { MakeFolder (0775); }, user, false, Group::privateListed },
        { "a private group's folder that others can write", [this] { MakeFolder (0777); }, user, true,
          Group::privateGroup, "every user" },
        { "a group named as the user with another member", [this] { MakeFolder (0770); }, user, true,
          Group::anotherMember, "group \"player\"" },
        { "a group named as the user, another user's primary group", [this] { MakeFolder (0770); }, user, true,
          Group::anotherPrimary, "group \"player\"" },
        { "a group named as the user, not the user's primary group", [this] { MakeFolder (0770); }, user, true,
          Group::notPrimary, "group \"player\"" },
        // Access control lists: the mode then shows the list's mask as the group's.
        { "an ACL that lets a named user write",
          [this]
          {
              MakeFolder (0700);
              GiveAccessList ("u:daemon:rwx");
          },
          user, true, Group::privateGroup, "user \"daemon\"" },
        { "an ACL that lets a named group write",
          [this]
          {
              MakeFolder (0700);
              GiveAccessList ("g:daemon:rwx");
          },
          user, true, Group::privateGroup, "group \"daemon\"" },
        { "an ACL that lets a named user write, on a private group's folder",
          [this]
          {
              MakeFolder (0770);
              GiveAccessList ("u:daemon:rwx");
          },
          user, true, Group::privateGroup, "user \"daemon\"" },
        { "an ACL that lets the folder's shared group write",
          [this]
          {
              MakeFolder (0700);
              GiveAccessList ("g::rwx");
          },
          user, true, Group::sharedGroup, "group \"audio\"" },
        { "an ACL that lets a named user read only",
          [this]
          {
              MakeFolder (0700);
              GiveAccessList ("u:daemon:rx");
          },
          user, false },
        { "an ACL whose mask takes a named user's write away",
          [this]
          {
              MakeFolder (0700);
              GiveAccessList ("u:daemon:rwx,g:daemon:rwx,m::rx");
          },
          user, false },
        // The mode's group bits show the mask then: the owning group's own entry says.
        { "an ACL whose owning group may not write, under a mask that may",
          [this]
          {
              MakeFolder (0700);
              GiveAccessList ("u:daemon:rx,g::rx,m::rwx");
          },
          user, false, Group::sharedGroup },
        { "an ACL that names the user and the user's private group",
          [this]
          {
              MakeFolder (0700);
              GiveAccessList ("u:" + juce::String ((int) ::geteuid()) + ":rwx,g:" + juce::String ((int) ::getegid()) +
                              ":rwx");
          },
          user, false, Group::privateGroup },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        base.deleteRecursively();
        ASSERT_TRUE (base.createDirectory().wasOk());
        c.prepare();
        const bool linkedLock = TypeOf (lock) == S_IFLNK;
        const bool folderAsLock = TypeOf (lock) == S_IFDIR;

        struct stat folderInfo = {};
        MadeUpAccounts accounts;
        accounts.kind = c.group;
        accounts.folderGroup =
            ::stat (folder.getFullPathName().toRawUTF8(), &folderInfo) == 0 ? folderInfo.st_gid : ::getegid();

        {
            SingleInstance instance (folder, c.owner, accounts);
            EXPECT_EQ (instance.IsFirst(), !c.refused);
            EXPECT_EQ (instance.GetRefusal().isNotEmpty(), c.refused);
            EXPECT_EQ (SingleInstance::Instance == &instance, !c.refused);

            // A link is never followed, whatever it stands for.
            if (outside.existsAsFile())
                EXPECT_EQ (outside.loadFileAsString(), outsideText);
            else
                EXPECT_FALSE (outside.exists());

            if (c.refused)
            {
                // Nothing is made in a refused folder; what stood there stays.
                EXPECT_TRUE (instance.GetRefusal().contains (linkedLock || folderAsLock ? lock.getFullPathName()
                                                                                        : folder.getFullPathName()));
                EXPECT_TRUE (instance.GetRefusal().contains (c.refusalSays)) << instance.GetRefusal();
                EXPECT_EQ (TypeOf (lock), linkedLock ? S_IFLNK : folderAsLock ? S_IFDIR : 0);
                EXPECT_EQ (TypeOf (wake), 0);
            }
            else
            {
                // The lock is the user's plain file, the wake a FIFO of its own, in a folder
                // that no other user can write.
                EXPECT_EQ (TypeOf (lock), S_IFREG);
                EXPECT_EQ (TypeOf (wake), S_IFIFO);
                EXPECT_EQ (PermissionsOf (wake), 0600);
                EXPECT_EQ (PermissionsOf (folder) & S_IWOTH, 0u);
                EXPECT_FALSE (SingleInstance (folder, c.owner, accounts).IsFirst());
            }
        }

        EXPECT_EQ (TypeOf (wake), 0);
        EXPECT_EQ (SingleInstance::Instance, nullptr);
    }
}

/** Runs body in a child process with a mount namespace of its own, as root there (a
    user namespace makes a user who is not root root of it): mounts made there go with
    the child. What body returns comes back, or why it could not run. */
std::string InMountNamespace (const std::function<std::string()>& body)
{
    const auto uid = ::geteuid();
    const auto gid = ::getegid();

    return Testing::RunInChild (
        [&]
        {
            const auto write = [] (const char* path, const std::string& text)
            {
                const int handle = ::open (path, O_WRONLY | O_CLOEXEC);
                const bool written = handle >= 0 && ::write (handle, text.data(), text.size()) == (ssize_t) text.size();
                if (handle >= 0)
                    ::close (handle);
                return written;
            };

            if (uid != 0 && (::unshare (CLONE_NEWUSER) != 0 || !write ("/proc/self/setgroups", "deny") ||
                             !write ("/proc/self/uid_map", "0 " + std::to_string (uid) + " 1") ||
                             !write ("/proc/self/gid_map", "0 " + std::to_string (gid) + " 1")))
                return std::string ("the test needs a user namespace: ") + std::strerror (errno);

            if (::unshare (CLONE_NEWNS) != 0 || ::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string ("the test needs a mount namespace: ") + std::strerror (errno);

            return body();
        });
}

TEST_F (SingleInstanceTest, AFolderWhereNoLockCanBeTakenIsRefusedWithTheSystemsReasonAndNothingIsMade)
{
    struct Case
    {
        const char* name;
        mode_t mode;
        bool lockThere;          ///< the user's lock file, from an earlier run
        const char* refusalSays; ///< null when the lock is taken
    };

    const auto denied = juce::String (std::strerror (EACCES));
    const Case cases[] = {
        // What a cut-off save would leave could never be found there.
        { "write and search, not read", 0300, false, "not listed" },
        { "write and search, not read, the lock there", 0300, true, "not listed" },
        { "read and search, not write", 0500, false, denied.toRawUTF8() },
        // Write to the folder is needed only to make the lock.
        { "read and search, not write, the lock there", 0500, true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        base.deleteRecursively();
        ASSERT_TRUE (base.createDirectory().wasOk());
        MakeFolder (0700);

        if (c.lockThere)
        {
            ASSERT_TRUE (lock.replaceWithText (""));
            ASSERT_EQ (::chmod (lock.getFullPathName().toRawUTF8(), 0600), 0);
        }

        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), c.mode), 0);

        {
            // Also for root: the permissions are what they say.
            const Testing::ScopedNoReadOverride noOverride;
            SingleInstance instance (folder);
            SingleInstance second (folder);
            EXPECT_EQ (instance.IsFirst(), c.refusalSays == nullptr);
            EXPECT_FALSE (second.IsFirst());

            if (c.refusalSays != nullptr)
            {
                EXPECT_TRUE (instance.GetRefusal().contains (folder.getFullPathName())) << instance.GetRefusal();
                EXPECT_TRUE (instance.GetRefusal().contains (c.refusalSays)) << instance.GetRefusal();
                EXPECT_EQ (second.GetRefusal(), instance.GetRefusal());
            }
        }

        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
        EXPECT_EQ (TypeOf (lock), c.lockThere ? S_IFREG : 0);
        EXPECT_EQ (TypeOf (wake), 0);
    }
}

TEST_F (SingleInstanceTest, OnAReadOnlyFileSystemTheStartSaysSo)
{
    ASSERT_TRUE (base.createDirectory().wasOk());
    const auto told = InMountNamespace (
        [this]() -> std::string
        {
            const auto at = base.getFullPathName().toRawUTF8();

            if (::mount ("tmpfs", at, "tmpfs", 0, "size=1m,mode=0700") != 0)
                return std::string ("the test needs to mount a tmpfs: ") + std::strerror (errno);

            // A folder and lock of an earlier run, then the file system made read-only.
            if (!folder.createDirectory().wasOk() || !lock.replaceWithText (""))
                return "the folder could not be made";

            if (::mount ("tmpfs", at, "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return std::string ("the test needs to remount the tmpfs read-only: ") + std::strerror (errno);

            const SingleInstance instance (folder);
            return (instance.IsFirst() ? "first: " : "refused: ") + instance.GetRefusal().toStdString();
        });

    EXPECT_EQ (told.rfind ("refused: ", 0), 0u) << told;
    EXPECT_NE (told.find (std::strerror (EROFS)), std::string::npos) << told;
    EXPECT_NE (told.find (lock.getFullPathName().toStdString()), std::string::npos) << told;
    EXPECT_EQ (told.find ("not a plain file"), std::string::npos) << told;
}

TEST_F (SingleInstanceTest, ALaterStartWritesOnlyIntoTheRunningCopysFifoAndWaitsForItsAnswer)
{
    constexpr int shortWaitMs = 300;
    SingleInstance running (folder);
    ASSERT_TRUE (running.IsFirst());
    SingleInstance later (folder);
    ASSERT_FALSE (later.IsFirst());
    EXPECT_TRUE (later.GetRefusal().isEmpty());

    // The waiting start runs beside the event loop that answers it.
    auto wakeAndWait = [&later] (int timeoutMs)
    {
        auto answered =
            std::async (std::launch::async, [&later, timeoutMs] { return later.WakeRunningCopy (timeoutMs); });
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil (
            [&] { return answered.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 2 * timeoutMs));
        return answered.get();
    };

    // Not listening yet (the window is not up): the wake is kept, no answer comes.
    EXPECT_FALSE (wakeAndWait (shortWaitMs));

    // Listening: the kept wake and the new one are heard; the answer comes once the
    // window is in front, and not while it is not.
    int wakes = 0;
    bool windowUp = false;
    running.Listen (
        [&]
        {
            ++wakes;

            if (windowUp)
                running.Answer();
        });
    EXPECT_FALSE (wakeAndWait (shortWaitMs));
    EXPECT_GE (wakes, 1);

    windowUp = true;
    EXPECT_TRUE (wakeAndWait (SingleInstance::answerTimeoutMs));

    // A first copy never wakes anyone.
    EXPECT_FALSE (running.WakeRunningCopy (shortWaitMs));

    // Whatever replaced the FIFO is not written into.
    const auto saved = folder.getChildFile ("saved");
    ASSERT_EQ (::rename (wake.getFullPathName().toRawUTF8(), saved.getFullPathName().toRawUTF8()), 0);

    for (const bool asLink : { true, false })
    {
        SCOPED_TRACE (asLink ? "a link as wake" : "a plain file as wake");
        wake.deleteFile();
        ASSERT_TRUE (outside.replaceWithText (outsideText));

        if (asLink)
            Link (outside, wake);
        else
            ASSERT_TRUE (wake.replaceWithText (outsideText));

        wakes = 0;
        EXPECT_FALSE (later.WakeRunningCopy (shortWaitMs));
        EXPECT_EQ (outside.loadFileAsString(), outsideText);
        EXPECT_EQ (wake.loadFileAsString(), outsideText);
        GuiTest::DispatchMessages (50);
        EXPECT_EQ (wakes, 0);
    }

    wake.deleteFile();
    ASSERT_EQ (::rename (saved.getFullPathName().toRawUTF8(), wake.getFullPathName().toRawUTF8()), 0);
    running.StopListening();
}
TEST_F (SingleInstanceTest, AStartLeftUnansweredTakesTheLockOnceTheRunningCopyHasEnded)
{
    auto running = std::make_unique<SingleInstance> (folder);
    ASSERT_TRUE (running->IsFirst());
    SingleInstance later (folder);
    ASSERT_FALSE (later.IsFirst());

    // The running copy is ending: it listens no more, its lock is still held.
    EXPECT_FALSE (later.WakeRunningCopy (100));
    EXPECT_FALSE (later.TakeLockAgain());
    EXPECT_FALSE (later.IsFirst());

    running.reset();
    ASSERT_TRUE (later.TakeLockAgain());
    EXPECT_TRUE (later.IsFirst());
    EXPECT_EQ (SingleInstance::Instance, &later);
    EXPECT_EQ (TypeOf (wake), S_IFIFO);

    // It is the running copy now: the next start finds the lock held and is answered.
    SingleInstance next (folder);
    ASSERT_FALSE (next.IsFirst());
    later.Listen ([&later] { later.Answer(); });
    auto answered =
        std::async (std::launch::async, [&next] { return next.WakeRunningCopy (SingleInstance::answerTimeoutMs); });
    EXPECT_TRUE (GuiTest::DispatchMessagesUntil (
        [&] { return answered.wait_for (std::chrono::seconds (0)) == std::future_status::ready; },
        2 * SingleInstance::answerTimeoutMs));
    EXPECT_TRUE (answered.get());
    EXPECT_FALSE (next.TakeLockAgain());
    later.StopListening();
}
} // namespace
} // namespace Work
