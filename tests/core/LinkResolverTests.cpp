#include "core/LinkResolver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

    /** Empty when the resolver and the system agree on what opening name does, else
        what differs. The system opens the name to read, then to write, making the
        file as a save would: the resolver must name that very file, or refuse the
        name as both opens do, with the reading one's error (the writing one refuses
        every name that ends with a slash with EISDIR). Two differences are meant:
        folders missing on a path that names them plainly are made by a save (the
        system: ENOENT), and a folder at the end is named, for the reader to refuse
        (the system: EISDIR). */
    static std::string CompareWithTheSystem (const juce::File& name)
    {
        const auto result = LinkResolver::Resolve (name);
        const auto path = name.getFullPathName();
        const int reading = ::open (path.toRawUTF8(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const int readError = reading < 0 ? errno : 0;

        if (reading >= 0)
            ::close (reading);

        const int handle = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
        const int systemError = handle < 0 ? errno : 0;
        struct stat opened = {}, named = {};

        if (handle >= 0)
        {
            ::fstat (handle, &opened);
            ::close (handle);
        }

        const auto told = [&]
        {
            return std::string ("system: ") + (readError != 0 ? std::strerror (readError) : "read") + ", " +
                   (systemError != 0 ? std::strerror (systemError) : "opened") +
                   "; resolver: " + (result.error != 0 ? std::strerror (result.error) : "") + " " +
                   result.file.getFullPathName().toStdString();
        };

        if (result.error != 0)
            return result.error == readError && systemError != 0 && result.file == name ? "" : told();

        const bool found = ::stat (result.file.getFullPathName().toRawUTF8(), &named) == 0;

        if (found && S_ISDIR (named.st_mode))
            return systemError == EISDIR ? "" : told();

        if (!found && systemError == ENOENT && !result.file.getParentDirectory().isDirectory())
            return "";

        const bool sameFile =
            systemError == 0 && found && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        return sameFile ? "" : told();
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
TEST_F (LinkResolverTest, AgreesWithTheSystemOnEveryShapeOfLink)
{
    const auto name = root.getChildFile ("config/Tornavel.settings");
    const auto file = root.getChildFile ("f");

    struct Case
    {
        const char* shape;
        std::function<void()> make;
        int error; ///< what both answer, 0 when the name opens
    };
    const Case cases[] = {
        { "a missing folder and ..", [&] { Link (name, "missing/../Tornavel.settings"); }, ENOENT },
        { "a plain file and a slash", [&] { Link (name, "../f/"); }, ENOTDIR },
        { "a plain file and ..", [&] { Link (name, "../f/../g"); }, ENOTDIR },
        { "a plain file and a name", [&] { Link (name, "../f/g"); }, ENOTDIR },
        { "a link to a plain file and a slash", [&] { Link (name, "../f-link/"); }, ENOTDIR },
        { "a dangling link and ..", [&] { Link (name, "../dangling/../T.settings"); }, ENOENT },
        { "a missing folder and .", [&] { Link (name, "missing/./T.settings"); }, ENOENT },
        { ".. after a linked folder", [&] { Link (name, "../deep-link/../T.settings"); }, 0 },
        { ".. after a linked folder, in the link's own path", [&] { Link (name, "../deep-link/.."); }, EISDIR },
        { "a dangling link into an existing folder", [&] { Link (name, "../a/b/new.settings"); }, 0 },
        { "a dangling absolute link", [&] { Link (name, root.getChildFile ("a/abs.settings").getFullPathName()); }, 0 },
        { "a link to a folder with a slash", [&] { Link (name, "../a/b/"); }, EISDIR },
        { "40 links", [&] { Chain (name, 40, "end.settings"); }, 0 },
        { "41 links", [&] { Chain (name, 41, "end.settings"); }, ELOOP },
        { "a loop", [&] { Chain (name, 2, "config/Tornavel.settings"); }, ELOOP },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        root.deleteRecursively();
        ASSERT_TRUE (root.getChildFile ("a/b").createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("a plain file"));
        Link (root.getChildFile ("f-link"), "f");
        Link (root.getChildFile ("dangling"), "nowhere");
        Link (root.getChildFile ("deep-link"), "a/b");
        c.make();

        EXPECT_EQ (LinkResolver::Resolve (name).error, c.error == EISDIR ? 0 : c.error);
        EXPECT_EQ (CompareWithTheSystem (name), "");
        EXPECT_EQ (file.loadFileAsString(), "a plain file");
    }
}

/** Random trees of folders, files and links (relative and absolute, with "..", ".",
    missing parts, trailing slashes, loops and long chains), and names opened in them;
    about a tenth of a second in a normal build. */
TEST_F (LinkResolverTest, AgreesWithTheSystemInRandomTrees)
{
    juce::Random random (35);
    const char* const names[] = { "a", "b", "c", "d", "e" };
    int compared = 0;

    for (int tree = 0; tree < 300; ++tree)
    {
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory().wasOk());
        std::vector<juce::String> paths { "" };

        const auto randomPath = [&] (int parts)
        {
            juce::String path;
            for (int i = 0; i < parts; ++i)
            {
                const auto pick = random.nextInt (10);
                path << (i == 0 ? "" : "/")
                     << (pick == 0   ? ".."
                         : pick == 1 ? "."
                         : pick == 2 ? "missing"
                                     : names[random.nextInt (5)]);
            }
            return random.nextInt (8) == 0 ? path + "/" : path;
        };

        for (int entry = 0; entry < 12; ++entry)
        {
            const auto at = root.getChildFile (paths[(size_t) random.nextInt ((int) paths.size())])
                                .getChildFile (names[random.nextInt (5)]);
            const auto kind = random.nextInt (4);

            if (at.exists() || at.isSymbolicLink() || !at.getParentDirectory().isDirectory())
                continue;

            if (kind == 0)
                at.createDirectory();
            else if (kind == 1)
                at.create();
            else
            {
                auto target = randomPath (1 + random.nextInt (3));
                if (random.nextInt (4) == 0)
                    target = root.getFullPathName() + "/" + target;
                ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
            }

            if (kind != 1)
                paths.push_back (
                    at.getFullPathName().fromFirstOccurrenceOf (root.getFullPathName() + "/", false, false));
        }

        for (int n = 0; n < 4; ++n)
        {
            const auto name = root.getChildFile (paths[(size_t) random.nextInt ((int) paths.size())])
                                  .getChildFile (names[random.nextInt (5)]);
            SCOPED_TRACE ("tree " + std::to_string (tree) + ", " + name.getFullPathName().toStdString());
            ASSERT_EQ (CompareWithTheSystem (name), "");
            ++compared;
        }
    }

    EXPECT_GT (compared, 1000);
}
} // namespace
} // namespace Work
