#include "core/LinkResolver.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
/** A user that no folder permission is waived for, whose id no account needs. */
constexpr uid_t unprivilegedUser = 65534;

/** Runs body in a child process as a user that folder permissions bind (root changes
    to unprivilegedUser for it): what it returns, or why it could not run. The child
    makes, and removes, whatever it walks. */
std::string RunAsUnprivilegedUser (const std::function<std::string()>& body)
{
    return Testing::RunInChild (
        [&]
        {
            const gid_t group = unprivilegedUser;
            std::string told;

            if (::geteuid() == 0 &&
                (::setgroups (1, &group) != 0 || ::setgid (group) != 0 || ::setuid (unprivilegedUser) != 0))
                told = "the test needs to change from root to the unprivileged user " +
                       std::to_string (unprivilegedUser) + ": " + std::strerror (errno);

            // A folder that its own user may not search proves that permissions count.
            char probe[] = "/tmp/tornavel-probe-XXXXXX";

            if (told.empty() && ::mkdtemp (probe) != nullptr)
            {
                struct stat info;
                ::chmod (probe, 0600);
                const bool searched = ::stat ((std::string (probe) + "/.").c_str(), &info) == 0 || errno != EACCES;
                ::rmdir (probe);

                if (searched)
                    told = "the test needs a user whom folder permissions bind: root (which it leaves for the user " +
                           std::to_string (unprivilegedUser) +
                           ") or one without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH";
            }
            else if (told.empty())
                told = std::string ("the test needs to make a folder in /tmp: ") + std::strerror (errno);

            return told.empty() ? body() : told;
        });
}

class LinkResolverTest : public ::testing::Test
{
protected:
    ~LinkResolverTest() override { base.deleteRecursively(); }

    /** A failure, also where no test framework reports it (RunAsUnprivilegedUser). */
    void Fail (const std::string& what)
    {
        ADD_FAILURE() << what;
        failures += what + "\n";
    }

    void Link (const juce::File& at, const juce::String& target)
    {
        if (!at.getParentDirectory().createDirectory().wasOk() ||
            ::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()) != 0)
            Fail ("could not make the link " + at.getFullPathName().toStdString());
    }

    /** Folders made for a case and given modes the user may not do everything with; put
        back to 0700 by AllowAll, so that they can be removed. */
    void Restrict (const juce::File& folder, mode_t mode)
    {
        if (!folder.createDirectory().wasOk() || ::chmod (folder.getFullPathName().toRawUTF8(), mode) != 0)
            Fail ("could not make the folder " + folder.getFullPathName().toStdString());

        restricted.push_back (folder);
    }

    void AllowAll()
    {
        for (auto it = restricted.rbegin(); it != restricted.rend(); ++it)
            ::chmod (it->getFullPathName().toRawUTF8(), 0700);

        restricted.clear();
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
    static std::string CompareWithTheSystem (const juce::String& path)
    {
        const auto result = LinkResolver::Resolve (path);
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
            return result.error == readError && systemError != 0 && result.file == juce::File (path) ? "" : told();

        const bool found = ::stat (result.file.getFullPathName().toRawUTF8(), &named) == 0;

        if (found && S_ISDIR (named.st_mode))
            return systemError == EISDIR ? "" : told();

        if (!found && systemError == ENOENT && !result.file.getParentDirectory().isDirectory())
            return "";

        const bool sameFile =
            systemError == 0 && found && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        return sameFile ? "" : told();
    }

    // Deep in a folder of its own: names that climb out of root with ".." stay in it.
    juce::File base =
        juce::File ("/tmp").getChildFile ("tornavel-links-" + juce::String::toHexString (juce::Random().nextInt64()));
    juce::File root = base.getChildFile ("1/2/3/4/5/6/7/8/root");
    std::string failures;
    std::vector<juce::File> restricted;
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

TEST_F (LinkResolverTest, ALinkToANameThatIsNotTextIsRefusedNeverTakenForAnotherName)
{
    // The overlong '/' would make "a/b" of the name, a cut-off sequence a name
    // without it; a folder of such a name on the way is no better.
    const auto name = root.getChildFile ("Tornavel.settings");
    const std::string targets[] = { std::string ("a\xC0\xAF") + "b", "x\xE2\x82", "\xFF\xFE/end.settings" };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (testing::PrintToString (target));
        root.deleteRecursively();
        ASSERT_TRUE (root.getChildFile ("a").createDirectory().wasOk());
        ASSERT_TRUE (root.getChildFile ("a/b").create().wasOk());
        ASSERT_EQ (::symlink (target.c_str(), name.getFullPathName().toRawUTF8()), 0);

        const auto result = LinkResolver::Resolve (name);
        EXPECT_EQ (result.error, EILSEQ);
        EXPECT_EQ (result.file, name);
    }
}

/** As a user whom folder permissions bind: "locked" may not be searched, "listless"
    may be searched but not listed. */
TEST_F (LinkResolverTest, AgreesWithTheSystemOnEveryShapeOfLink)
{
    const auto name = root.getChildFile ("config/Tornavel.settings");
    const auto file = root.getChildFile ("f");

    struct Case
    {
        const char* shape;
        std::function<void()> make;
        int error;                   ///< what both answer, 0 when the name opens
        const char* named = nullptr; ///< the name as written, relative to root; else name's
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
        // Permissions: a ".." is taken only out of a folder the user may search.
        { ".. out of a folder the user may not search", [&] { Link (name, "../locked/../config/real.settings"); },
          EACCES },
        { "a name in a folder the user may not search", [&] { Link (name, "../locked/T.settings"); }, EACCES },
        // A slash asks for a folder without a lookup in it, unlike a ".".
        { "a folder the user may not search, with a slash", [&] { Link (name, "../locked/"); }, EISDIR },
        { "a folder the user may not search, with a .", [&] { Link (name, "../locked/."); }, EACCES },
        { ".. out of a folder the user may search but not list",
          [&] { Link (name, "../listless/../config/real.settings"); }, 0 },
        { "a .. in the name itself, out of a folder the user may not search", [] {}, EACCES,
          "locked/../config/Tornavel.settings" },
        // The name as written: its ".." climbs out of where a linked folder really is.
        { "a .. in the name after a linked folder",
          [&]
          {
              Link (root.getChildFile ("home/link"), "../dotfiles/sub");
              root.getChildFile ("dotfiles/sub").createDirectory();
              root.getChildFile ("home/cfg").createDirectory();
              root.getChildFile ("dotfiles/cfg").createDirectory();
          },
          0, "home/link/../cfg/Tornavel.settings" },
    };

    const auto tried = RunAsUnprivilegedUser (
        [&]
        {
            for (const auto& c : cases)
            {
                const auto path = c.named != nullptr ? root.getFullPathName() + "/" + c.named : name.getFullPathName();
                const auto told = [&c] (const std::string& what) { return std::string (c.shape) + ": " + what; };
                AllowAll();
                root.deleteRecursively();
                root.getChildFile ("a/b").createDirectory();
                root.getChildFile ("config").createDirectory();
                file.replaceWithText ("a plain file");
                Link (root.getChildFile ("f-link"), "f");
                Link (root.getChildFile ("dangling"), "nowhere");
                Link (root.getChildFile ("deep-link"), "a/b");
                c.make();
                Restrict (root.getChildFile ("locked"), 0600);
                Restrict (root.getChildFile ("listless"), 0300);

                if (const auto error = LinkResolver::Resolve (path).error; error != (c.error == EISDIR ? 0 : c.error))
                    Fail (told ("the resolver answers " + std::string (std::strerror (error))));

                if (const auto differs = CompareWithTheSystem (path); !differs.empty())
                    Fail (told (differs));

                if (file.loadFileAsString() != "a plain file")
                    Fail (told ("the plain file changed"));
            }

            AllowAll();
            return failures;
        });

    EXPECT_EQ (tried, "");
}

/** Random trees of folders, files and links (relative and absolute, with "..", ".",
    missing parts, trailing slashes, loops and long chains), with folders the user may
    not search or not list, and names opened in them, as a user whom folder permissions
    bind; about a third of a second in a normal build. */
TEST_F (LinkResolverTest, AgreesWithTheSystemInRandomTrees)
{
    const auto tried = RunAsUnprivilegedUser (
        [this]
        {
            juce::Random random (35);
            const char* const names[] = { "a", "b", "c", "d", "e" };
            const mode_t modes[] = { 0600, 0300 };
            int compared = 0;

            for (int tree = 0; tree < 300; ++tree)
            {
                AllowAll();
                root.deleteRecursively();
                root.createDirectory();
                std::vector<juce::String> paths { "" };
                std::vector<juce::File> folders;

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

                        // Often out again at once: through a folder, or not.
                        if (pick > 2 && random.nextInt (3) == 0)
                            path << "/..";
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
                    {
                        at.createDirectory();
                        folders.push_back (at);
                    }
                    else if (kind == 1)
                        at.create();
                    else
                    {
                        auto target = randomPath (1 + random.nextInt (3));
                        if (random.nextInt (4) == 0)
                            target = root.getFullPathName() + "/" + target;
                        Link (at, target);
                    }

                    if (kind != 1)
                        paths.push_back (
                            at.getFullPathName().fromFirstOccurrenceOf (root.getFullPathName() + "/", false, false));
                }

                // Made whole first, then some folders closed, the deepest first.
                for (auto it = folders.rbegin(); it != folders.rend(); ++it)
                    if (random.nextInt (3) == 0)
                        Restrict (*it, modes[random.nextInt (2)]);

                for (int n = 0; n < 4; ++n)
                {
                    const auto name = root.getChildFile (paths[(size_t) random.nextInt ((int) paths.size())])
                                          .getChildFile (names[random.nextInt (5)]);

                    if (const auto differs = CompareWithTheSystem (name.getFullPathName()); !differs.empty())
                        Fail ("tree " + std::to_string (tree) + ", " + name.getFullPathName().toStdString() + ": " +
                              differs);

                    ++compared;
                }
            }

            AllowAll();

            if (compared < 1000)
                Fail ("only " + std::to_string (compared) + " names compared");

            return failures;
        });

    EXPECT_EQ (tried, "");
}
} // namespace
} // namespace Work
