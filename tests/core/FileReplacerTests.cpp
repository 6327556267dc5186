/*
 * Exercises FileReplacer::Replace, which writes the new bytes to a separate file, flushes it,
 * renames it over the target, flushes the folder and makes any missing folders on the way. It also
 * exercises FileReplacer::RemoveLeftovers. Each test gets a fresh, randomly named folder under the
 * system temp directory, which the fixture removes afterwards. FlushWatch points
 * FileReplacer::flushToDisk at a recording hook for its lifetime. With it, tests can check which
 * handles are flushed and in what order relative to the rename, and can fail chosen flushes with
 * EIO. Other tests check kept modes and ACLs, error numbers, handle counts and FD_CLOEXEC, and the
 * removal of leftover "<name>.saving-XXXXXX" files.
 */
#include "core/AccessList.h"
#include "core/FileReplacer.h"
#include "support/ScopedNoReadOverride.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Work
{
namespace
{
class FileReplacerTest : public ::testing::Test
{
protected:
    // Put write permission back first: a test may leave the folder at 0500, and then
    // deleteRecursively could not remove its entries.
    ~FileReplacerTest() override
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively();
    }

    static mode_t ModeOf (const juce::File& file)
    {
        struct stat info;
        // Masks with 07777 so only permission bits compare, e.g. a 0100640 st_mode gives 0640; 0
        // when stat fails, which matches none of the modes tested.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    static int Replace (const juce::File& file, const std::string& text)
    {
        // Only the error number is kept, 0 on success; tests that also need the replaced flag call
        // FileReplacer::Replace directly.
        return FileReplacer::Replace (file, text.data(), text.size()).error;
    }

    // A random 64-bit hex suffix keeps repeated or parallel runs apart; the folder is not created
    // here, so tests create it or let Replace make it.
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("tornavel-replace-" + juce::String::toHexString (juce::Random().nextInt64()));
};

/** Watches every flush of a replacement in its place (FileReplacer::flushToDisk) and
    fails those it is told to; for its lifetime. */
class FlushWatch
{
public:
    struct Flush
    {
        std::string path;
        // True when the flushed handle is a directory, false for the new file.
        bool folder;
    };

    explicit FlushWatch (std::function<bool (const Flush&)> failsToUse = [] (const Flush&) { return false; })
    {
        // Kept in a static because flushToDisk is a plain function pointer and cannot carry a
        // capture, so only one watch should live at a time.
        fails = std::move (failsToUse);
        FileReplacer::flushToDisk = &Record;
    }

    // Puts back whatever hook was installed when this watch was made.
    ~FlushWatch() { FileReplacer::flushToDisk = previous; }

private:
    static int Record (int handle)
    {
        char path[PATH_MAX] = {};
        struct stat info;
        // Names the handle through its /proc/self/fd link; if readlink fails, its -1 is clamped to
        // 0 and the path is empty.
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (handle)).c_str(), path, sizeof (path) - 1);
        const Flush flush { std::string (path, (size_t) std::max<ssize_t> (length, 0)),
                            ::fstat (handle, &info) == 0 && S_ISDIR (info.st_mode) };
        if (fails (flush))
        {
            // Fails like a real fsync would, with -1 and errno set, so Replace takes its own error
            // path.
            errno = EIO;
            return -1;
        }

        return ::fsync (handle);
    }

    static inline std::function<bool (const Flush&)> fails;
    // Saved before the constructor body runs, so it holds the hook that was in place before this
    // watch.
    int (*const previous) (int) = FileReplacer::flushToDisk;
};

// On the first pass, the folder chain config/Tornavel is missing. The temp folder and config are
// flushed after a folder is made in each, then the new file, then Tornavel once the rename is
// done. The second pass finds the folders and sees only the last two flushes.
TEST_F (FileReplacerTest, EveryFolderIsFlushedAfterANameIsMadeInItAndTheFileBeforeItIsRenamed)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("config/Tornavel/settings.xml");
    const auto at = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    std::vector<std::string> seen;
    juce::String writing;

    // What each flush finds: the folders made, and the new data in the file only once
    // it is renamed.
    const FlushWatch watch (
        [&] (const FlushWatch::Flush& flush)
        {
            // The target reads the text being written only after the rename; before it, it is
            // missing ("new" pass) or still holds "new" ("newer" pass).
            const auto when = file.loadFileAsString() == writing ? " after the rename" : " before the rename";
            seen.push_back ((flush.folder ? flush.path : "the new file") + when);
            return false;
        });

    // The second text differs from the first, so the before/after test stays sound when the file
    // already exists.
    for (const auto text : { "new", "newer" })
    {
        SCOPED_TRACE (text);
        seen.clear();
        writing = text;
        EXPECT_EQ (Replace (file, text), 0);

        // Folders are made only by the first.
        std::vector<std::string> expected = { "the new file before the rename",
                                              at (file.getParentDirectory()) + " after the rename" };
        if (writing == "new")
            expected.insert (expected.begin(),
                             { at (folder) + " before the rename",
                               at (file.getParentDirectory().getParentDirectory()) + " before the rename" });
        EXPECT_EQ (seen, expected);
    }
}

// Each case fails one flush. Replace always reports EIO, but it reports the file as replaced only
// when the failing flush is the folder's after the rename.
TEST_F (FileReplacerTest, AFailedFlushIsToldAndOnlyTheFolderFlushAfterTheRenameLeavesTheNewFile)
{
    const auto file = folder.getChildFile ("Tornavel/settings.xml");

    struct Case
    {
        const char* flush;
        std::function<bool (const FlushWatch::Flush&)> fails;
        bool replaced;
        // Folders are made only when the target's folder is missing, so this case is skipped over
        // an existing file.
        bool madeFolder = false; ///< only where the file's folder is made
    };
    // Example, first case with a new file: Tornavel is made, and then the flush of the temp folder
    // fails. The result is EIO, the file is not replaced and does not exist, and Tornavel is left
    // with no children.
    const Case cases[] = {
        { "of a folder made on the way", [&] (const auto& f) { return f.folder && f.path == folder.getFullPathName(); },
          false, true },
        { "of the new file", [] (const auto& f) { return !f.folder; }, false },
        { "of the folder after the rename",
          [&] (const auto& f) { return f.folder && f.path == file.getParentDirectory().getFullPathName(); }, true },
    };

    for (const bool existing : { false, true })
        for (const auto& c : cases)
        {
            if (existing && c.madeFolder)
                continue;

            SCOPED_TRACE (std::string (c.flush) + (existing ? ", over an old file" : ", a new file"));
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory().wasOk());

            if (existing)
            {
                ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText ("old"));
            }

            const FlushWatch watch (c.fails);
            const auto outcome = FileReplacer::Replace (file, "new", 3);
            EXPECT_EQ (outcome.error, EIO);
            EXPECT_EQ (outcome.replaced, c.replaced);

            // loadFileAsString gives an empty string for a missing file, which is what a failed
            // new file should leave.
            const auto expected = c.replaced ? "new" : existing ? "old" : "";
            EXPECT_EQ (file.loadFileAsString(), expected);
            EXPECT_EQ (file.existsAsFile(), c.replaced || existing);

            // The folder is made before it is flushed; nothing else stays.
            EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                       c.replaced || existing ? 1 : 0);
        }
}

/** setfacl's form of a file's access control list, as getfacl prints it. */
std::string AccessListOf (const juce::File& file)
{
    // --numeric avoids depending on the user database; the text output is compared whole, before
    // and after.
    juce::ChildProcess getfacl;
    getfacl.start (
        juce::StringArray { "getfacl", "--omit-header", "--numeric", "--absolute-names", file.getFullPathName() });
    return getfacl.readAllProcessOutput().toStdString();
}

// The cases cover named entries, a mask, and a folder default list that a file made in the folder
// would take. The replaced file must keep the old file's list, not take the default, including
// when the old file had none.
TEST_F (FileReplacerTest, TheReplacedFileKeepsItsAccessControlList)
{
    const auto file = folder.getChildFile ("settings.xml");
    const auto setfacl = [] (const juce::String& options, const juce::File& on)
    {
        const auto command = "setfacl " + options + " " + on.getFullPathName().quoted() + " 2>&1";
        return std::system (command.toRawUTF8()) == 0;
    };

    struct Case
    {
        const char* shape;
        const char* fileEntries;   ///< as setfacl -m takes them; none when null
        const char* folderDefault; ///< the folder's default list, which new files take
    };
    const Case cases[] = {
        { "a named user's entry", "u:nobody:r", nullptr },
        { "a named group's entry and a mask", "g:daemon:rw,m::r", nullptr },
        { "a named user's entry, in a folder with a default list", "u:nobody:r", "d:u:daemon:rw" },
        { "no list, in a folder with a default list", nullptr, "d:u:daemon:rw" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("old"));
        // The mode is read only after setfacl, because a mask entry rewrites the group bits (m::r
        // leaves group r).
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);

        if (c.fileEntries != nullptr)
        {
            ASSERT_TRUE (setfacl (juce::String ("-m ") + c.fileEntries, file))
                << "setfacl could not give a file an access control list: the test needs the acl package and a "
                   "file system with ACL support";
        }

        if (c.folderDefault != nullptr)
        {
            ASSERT_TRUE (setfacl (juce::String ("-m ") + c.folderDefault, folder));
        }

        const auto before = AccessListOf (file);
        const auto stored = AccessList::Read (file.getFullPathName().toStdString());
        // A file with no extended entries reads back as an empty stored list.
        ASSERT_EQ (stored.empty(), c.fileEntries == nullptr);
        const auto mode = ModeOf (file);

        EXPECT_EQ (Replace (file, "new"), 0);
        EXPECT_EQ (file.loadFileAsString(), "new");
        EXPECT_EQ (AccessListOf (file), before);
        EXPECT_EQ (AccessList::Read (file.getFullPathName().toStdString()), stored);
        EXPECT_EQ (ModeOf (file), mode);
    }
}

// 0604 checks that "other" bits survive without group bits. The single child checked below shows
// that no temporary file remains.
TEST_F (FileReplacerTest, TheReplacedFileKeepsItsModeAndWhatIsNewIsTheUsersOnly)
{
    const auto file = folder.getChildFile ("settings.xml");

    for (const mode_t mode : { 0600, 0640, 0644, 0604 })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("old"));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);

        EXPECT_EQ (Replace (file, "new"), 0);
        EXPECT_EQ (file.loadFileAsString(), "new");
        EXPECT_EQ (ModeOf (file), mode);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        // Leaves the folder removed, so the deep replacement below must make three levels of
        // folders.
        folder.deleteRecursively();
    }

    // A folder removed while running is made again, with what was missing above it.
    const auto deep = folder.getChildFile ("config/Tornavel/settings.xml");
    EXPECT_EQ (Replace (deep, "new"), 0);
    EXPECT_EQ (deep.loadFileAsString(), "new");
    // A file or folder that did not exist before is made for the user alone: 0600 for the file,
    // 0700 for each folder.
    EXPECT_EQ (ModeOf (deep), 0600u);
    EXPECT_EQ (ModeOf (deep.getParentDirectory()), 0700u);
    EXPECT_EQ (ModeOf (folder.getChildFile ("config")), 0700u);
}

TEST_F (FileReplacerTest, AReplacementThatFailsLeavesTheOldFileAndNothingElse)
{
    const auto file = folder.getChildFile ("settings.xml");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("old"));
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));

    // Also for root: the permissions are what they say.
    const Testing::ScopedNoReadOverride noOverride;
    // Without write permission on the folder, no new entry can be made there, so Replace fails
    // with EACCES before touching the old file.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0500), 0);
    EXPECT_EQ (Replace (file, "new"), EACCES);
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);

    // The parent named here is a plain file, giving ENOTDIR.
    EXPECT_EQ (Replace (blocker.getChildFile ("settings.xml"), "new"), ENOTDIR);
    EXPECT_EQ (file.loadFileAsString(), "old");
    // Two entries, settings.xml and blocker: neither failure left anything behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}
/** The handles this process holds open. */
int CountOpenHandles()
{
    // The iterator's own open handle is counted, equally in both calls that are compared.
    int count = 0;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
        count += entry.path().filename() != "." ? 1 : 0;

    return count;
}

// The first Replace makes the folder outside the watch, so each of the 300 later runs flushes
// exactly two handles, the file and its folder, giving 600.
TEST_F (FileReplacerTest, ManyReplacementsLeaveNoHandleOpenAndNoHandleReachesAChildProgram)
{
    const auto file = folder.getChildFile ("Tornavel/settings.xml");
    ASSERT_EQ (Replace (file, "first"), 0);

    // Every handle a replacement flushes (the new file and its folder) is closed when
    // the process starts another program.
    std::vector<std::string> inherited;
    int flushes = 0;
    const FlushWatch watch (
        [&] (const FlushWatch::Flush& flush)
        {
            ++flushes;
            // The hook scans handles while the flushed one is still open, so a handle lacking
            // FD_CLOEXEC is seen before it closes.
            for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
            {
                const int handle = std::atoi (entry.path().filename().c_str());
                const auto flags = ::fcntl (handle, F_GETFD);
                char path[PATH_MAX] = {};
                const auto length = ::readlink (entry.path().c_str(), path, sizeof (path) - 1);
                const std::string name (path, (size_t) std::max<ssize_t> (length, 0));

                // rfind with position 0 is a starts-with test: only handles under the test folder
                // are counted.
                if (flags >= 0 && (flags & FD_CLOEXEC) == 0 &&
                    name.rfind (folder.getFullPathName().toStdString(), 0) == 0)
                    inherited.push_back (name + (flush.folder ? " (at a folder flush)" : " (at the file's flush)"));
            }
            return false;
        });

    const int before = CountOpenHandles();

    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (Replace (file, "take " + std::to_string (i)), 0);

    EXPECT_EQ (CountOpenHandles(), before);
    EXPECT_EQ (flushes, 600);
    EXPECT_EQ (inherited, std::vector<std::string>());
    EXPECT_EQ (file.loadFileAsString(), "take 299");
}

// Only regular files named "settings.xml.saving-" plus six letters or digits, owned by the user,
// are removed. The kept names differ by length, by character, by base name or by suffix. A
// matching link, folder or file owned by another user stays as well.
TEST_F (FileReplacerTest, WhatCutOffReplacementsLeftIsRemovedAndNothingElse)
{
    const auto file = folder.getChildFile ("settings.xml");
    const char* const leftovers[] = { "settings.xml.saving-a1B2c3", "settings.xml.saving-ZZZZZZ" };
    const char* const others[] = { "settings.xml.saving-a1B2c", "settings.xml.saving-a1B2c34",
                                   "settings.xml.saving-a1B2c!", "other.xml.saving-a1B2c3",
                                   "settings.xml.unreadable-2026" };

    for (const bool replacing : { false, true })
    {
        SCOPED_TRACE (replacing ? "at a replacement" : "on their own");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.getChildFile ("settings.xml.saving-folder").createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("old"));

        for (auto* name : leftovers)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("cut"));
        for (auto* name : others)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("kept"));

        // A link, whatever it names, and another user's file (one that root can make)
        // are never removed.
        const auto link = folder.getChildFile ("settings.xml.saving-link12");
        ASSERT_EQ (::symlink ("other.xml.saving-a1B2c3", link.getFullPathName().toRawUTF8()), 0);
        const auto anothers = folder.getChildFile ("settings.xml.saving-other1");
        ASSERT_TRUE (anothers.replaceWithText ("another user's"));
        // Only root can give a file to uid 1; other users delete it, so it is checked as absent.
        if (::geteuid() == 0)
            ASSERT_EQ (::chown (anothers.getFullPathName().toRawUTF8(), 1, ::getegid()), 0);
        else
            ASSERT_TRUE (anothers.deleteFile());

        if (replacing)
            EXPECT_EQ (Replace (file, "new"), 0);
        else
            FileReplacer::RemoveLeftovers (file);

        for (auto* name : leftovers)
            EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
        for (auto* name : others)
            EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "kept") << name;

        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (anothers.existsAsFile(), ::geteuid() == 0);
        EXPECT_TRUE (folder.getChildFile ("settings.xml.saving-folder").isDirectory());
        EXPECT_EQ (file.loadFileAsString(), replacing ? "new" : "old");
        // Example as root: settings.xml, 5 others, the link and the folder, plus the other user's
        // file, gives 9.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   1 + 5 + 2 + (::geteuid() == 0 ? 1 : 0));
    }
}
} // namespace
} // namespace Work
