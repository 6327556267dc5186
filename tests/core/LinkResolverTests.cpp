#include "core/LinkResolver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace Work
{
namespace
{
class LinkResolverTest : public ::testing::Test
{
protected:
    ~LinkResolverTest() override { root.deleteRecursively(); }

    void Link (const juce::File& at, const juce::String& target)
    {
        ASSERT_TRUE (at.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    }

    /** links links in a row: name -> chain-1 -> ... -> chain-(links-1) -> end, the
        chain in root. */
    void Chain (const juce::File& name, int links, const juce::String& end)
    {
        for (int i = 0; i < links; ++i)
            Link (i == 0 ? name : root.getChildFile ("chain-" + juce::String (i)),
                  i == links - 1 ? end
                  : i == 0       ? root.getChildFile ("chain-1").getFullPathName()
                                 : "chain-" + juce::String (i + 1));
    }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tornavel-links-" + juce::String::toHexString (juce::Random().nextInt64()));
};

TEST_F (LinkResolverTest, EndsWhereTheSystemEndsWhenItOpensTheName)
{
    const auto name = root.getChildFile ("config/Tornavel/Tornavel.settings");

    struct Case
    {
        const char* shape;
        std::function<void()> make;
        const char* end; ///< relative to root
    };
    const Case cases[] = {
        { "no link", [&] { name.create(); }, "config/Tornavel/Tornavel.settings" },
        { "missing, in a missing folder", [] {}, "config/Tornavel/Tornavel.settings" },
        { "a relative link to a file not made yet", [&] { Link (name, "../store/x.settings"); },
          "config/store/x.settings" },
        { "an absolute link", [&] { Link (name, root.getChildFile ("abs.settings").getFullPathName()); },
          "abs.settings" },
        // A dotfile manager's shape: ".." counts from where the link really is.
        { "a linked parent folder and a target with ..",
          [&]
          {
              Link (root.getChildFile ("config"), "dotfiles/config");
              Link (root.getChildFile ("dotfiles/config/Tornavel/Tornavel.settings"), "../../store/T.settings");
          },
          "dotfiles/store/T.settings" },
        { "a link through a linked folder of a missing folder",
          [&]
          {
              Link (name, "../../elsewhere/missing/T.settings");
              Link (root.getChildFile ("elsewhere"), "real");
              root.getChildFile ("real").createDirectory();
          },
          "real/missing/T.settings" },
        { "17 links", [&] { Chain (name, 17, "end.settings"); }, "end.settings" },
        { "40 links, the most the system follows", [&] { Chain (name, 40, "end.settings"); }, "end.settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory().wasOk());
        c.make();

        const auto result = LinkResolver::Resolve (name);
        EXPECT_EQ (result.error, 0);
        EXPECT_EQ (result.file.getFullPathName(), root.getChildFile (c.end).getFullPathName());

        // The system writes where the resolver says.
        ASSERT_TRUE (result.file.getParentDirectory().createDirectory().wasOk());
        auto* written = std::fopen (name.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE (written, nullptr);
        std::fputs (c.shape, written);
        std::fclose (written);
        EXPECT_EQ (result.file.loadFileAsString(), c.shape);
    }
}

TEST_F (LinkResolverTest, AChainTheSystemDoesNotFollowToItsEndIsRefusedWithEloop)
{
    const auto name = root.getChildFile ("Tornavel.settings");

    struct Case
    {
        const char* shape;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "41 links", [&] { Chain (name, 41, "end.settings"); } },
        { "a link to itself", [&] { Link (name, "Tornavel.settings"); } },
        { "two links in a loop", [&] { Chain (name, 2, "Tornavel.settings"); } },
        // 39 links to the file, and 2 more in the folders on the way.
        { "41 links with the folders'",
          [&]
          {
              Chain (name, 39, "a/end.settings");
              Link (root.getChildFile ("a"), "b");
              Link (root.getChildFile ("b"), "c");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        root.deleteRecursively();
        ASSERT_TRUE (root.getChildFile ("c").createDirectory().wasOk());
        ASSERT_TRUE (root.getChildFile ("end.settings").create().wasOk());
        ASSERT_TRUE (root.getChildFile ("c/end.settings").create().wasOk());
        c.make();

        struct stat info;
        ASSERT_NE (::stat (name.getFullPathName().toRawUTF8(), &info), 0);
        ASSERT_EQ (errno, ELOOP);

        const auto result = LinkResolver::Resolve (name);
        EXPECT_EQ (result.error, ELOOP);
        EXPECT_EQ (result.file, name);
    }
}
} // namespace
} // namespace Work
