#include "core/FileReplacer.h"
#include "support/ScopedNoReadOverride.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace Work
{
namespace
{
class FileReplacerTest : public ::testing::Test
{
protected:
    ~FileReplacerTest() override
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively();
    }

    static mode_t ModeOf (const juce::File& file)
    {
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    static int Replace (const juce::File& file, const std::string& text)
    {
        return FileReplacer::Replace (file, text.data(), text.size());
    }

    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("tornavel-replace-" + juce::String::toHexString (juce::Random().nextInt64()));
};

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
        folder.deleteRecursively();
    }

    // A folder removed while running is made again, with what was missing above it.
    const auto deep = folder.getChildFile ("config/Tornavel/settings.xml");
    EXPECT_EQ (Replace (deep, "new"), 0);
    EXPECT_EQ (deep.loadFileAsString(), "new");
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
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0500), 0);
    EXPECT_EQ (Replace (file, "new"), EACCES);
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);

    EXPECT_EQ (Replace (blocker.getChildFile ("settings.xml"), "new"), ENOTDIR);
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}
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
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   1 + 5 + 2 + (::geteuid() == 0 ? 1 : 0));
    }
}
} // namespace
} // namespace Work
