#include "core/FileReplacer.h"
#include "support/ScopedNoReadOverride.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
} // namespace
} // namespace Work
