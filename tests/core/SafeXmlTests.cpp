/*
 * Tests SafeXml, which checks XML text before any parse. CheckText names a Problem for text it
 * refuses, and Parse returns null for exactly those texts. ReadFile opens a path, refuses anything
 * but a regular file, and reports why. The checks cover entity and character references, DOCTYPE
 * and ENTITY declarations, nesting up to SafeXml::maxDepth, strict UTF-8 and the maxBytes cap.
 * File cases are built in a fresh temporary folder that the fixture deletes, and each read must
 * finish within five seconds so a pipe or device cannot stall it.
 */
#include "core/SafeXml.h"
#include "support/ScopedNoReadOverride.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace Work
{
namespace
{
using SafeXml::Problem;

// The size is passed explicitly, so bytes after an embedded NUL are still checked.
Problem Check (const std::string& text) { return SafeXml::CheckText (text.data(), text.size()); }

std::string Repeat (const std::string& piece, int times)
{
    std::string text;

    for (int i = 0; i < times; ++i)
        text += piece;

    return text;
}

/** A document nested `levels` deep, built from open, then close, pieces. */
std::string Nested (int levels, const std::string& open = "<a>", const std::string& close = "</a>")
{
    // For example, Nested(2) gives "<a><a></a></a>", which is two levels deep.
    return Repeat (open, levels) + Repeat (close, levels);
}

TEST (SafeXml, AcceptsOrdinaryDocumentsAndRefusesWhatTheParserMishandles)
{
    // The accepted texts cover an XML declaration, predefined and numeric references, comments,
    // and CDATA and quoted attributes holding markup characters.
    const char* accepted[] = {
        "<R/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<R>\n  <A v=\"1 2\"/>\n</R>\n",
        "<R a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\"><!-- note --></R>",
        "<R><![CDATA[<a><a><a>]]><a x='/>' y = \"<\"/></R>",
    };

    const std::pair<const char*, Problem> refused[] = {
        { "<R>&#x", Problem::notXml },
        { "<R a=\"&#", Problem::notXml },
        { "<R>&#;</R>", Problem::notXml },
        { "<R>&#x110000;</R>", Problem::notXml },
        { "<R>&#0;</R>", Problem::notXml },
        { "<R>&e;</R>", Problem::notXml },
        { "<R>& </R>", Problem::notXml },
        { "<R><?"
          "?>x</R>",
          Problem::notXml },
        { "<R/><?pi?>", Problem::notXml },
        { "<!DOCTYPE R><R/>", Problem::declaration },
        { "<!DOCTYPE R SYSTEM \"/dev/zero\"><R/>", Problem::declaration },
        { "<!eNtItY x \"y\">", Problem::declaration },
        { "<?xml", Problem::notXml },
        { "<R a=\"unterminated/></R>", Problem::notXml },
        { "<R></R></R>", Problem::notXml },
        { "<R \x0b a=\"1\"/>", Problem::notXml },
    };

    const auto parsed = SafeXml::Parse (accepted[2]);
    ASSERT_NE (parsed, nullptr);
    // Parse resolves the predefined entities and the numeric references &#65; and &#x42;, which
    // give A and B.
    EXPECT_EQ (parsed->getStringAttribute ("a"), "&<>\"'AB");

    for (auto* text : accepted)
    {
        EXPECT_EQ (Check (text), Problem::none) << text;
        EXPECT_NE (SafeXml::Parse (text), nullptr) << text;
    }

    for (const auto& [text, problem] : refused)
    {
        EXPECT_EQ (Check (text), problem) << text;
        EXPECT_EQ (SafeXml::Parse (text), nullptr) << text;
    }
}

TEST (SafeXml, NestingIsCountedAsTheParserWouldGoWithoutRecursing)
{
    // The limit is checked at its exact boundary: maxDepth levels pass and one more fails.
    const auto deepest = SafeXml::maxDepth;
    // Markup that a naive count would take for a closing tag must not hide levels.
    const std::string trick = "<a x=\"/>\" y='</b>'><!-- </a> --><![CDATA[</a>]]>";

    // Each trick piece hides "/>" and closing tags inside attributes, a comment and CDATA, none of
    // which close anything. Each piece therefore still opens one level. The 50,000 siblings stay
    // two levels deep and must pass, because depth rather than element count is limited.
    const std::pair<std::string, Problem> cases[] = {
        { Nested (deepest), Problem::none },
        { Nested (deepest + 1), Problem::tooDeep },
        { Nested (deepest, "<a >", "</a >"), Problem::none },
        { Nested (deepest + 1, "< a\n>", "</a>"), Problem::tooDeep },
        { Nested (deepest + 1, trick, "</a>"), Problem::tooDeep },
        { "<r>" + Repeat ("<a/><b x='1'/>", 50000) + "</r>", Problem::none },
        { Nested (100000), Problem::tooDeep }, // the framework's parser overflowed its stack
    };

    for (const auto& [text, problem] : cases)
    {
        EXPECT_EQ (Check (text), problem) << text.substr (0, 40) << " (" << text.size() << " bytes)";

        if (problem == Problem::none)
        {
            // Only texts the check accepts are parsed, and the explicit length keeps the whole
            // buffer.
            EXPECT_NE (SafeXml::Parse (juce::String::fromUTF8 (text.data(), (int) text.size())), nullptr);
        }
    }
}

TEST (SafeXml, StrictUtf8)
{
    // Strict validation refuses NUL, overlong forms, surrogates, code points above U+10FFFF, bytes
    // that never start a sequence, truncated sequences and stray continuation bytes.
    const std::pair<std::string, bool> cases[] = {
        { "plain", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", true },
        { std::string ("a\0b", 3), false }, // NUL
        { "\xc1\x87", false },              // overlong
        { "\xe0\x80\xaf", false },          // overlong
        { "\xed\xa0\x80", false },          // surrogate
        { "\xf4\x90\x80\x80", false },      // above U+10FFFF
        { "\xff", false },
        { "\xc3", false }, // cut short
        { "\x80", false }, // stray continuation
    };

    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ (SafeXml::IsValidUtf8 (bytes.data(), bytes.size()), valid) << bytes;
}

class SafeXmlFile : public ::testing::Test
{
protected:
    // Deleting recursively also removes the fifo, the links and the locked file the test created.
    ~SafeXmlFile() override { folder.deleteRecursively(); }

    juce::File Write (const char* name, const std::string& bytes) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // The UUID gives every fixture instance its own folder, so runs cannot share files.
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("safe-xml-" + juce::Uuid().toString());
};

TEST_F (SafeXmlFile, ReadsRegularFilesOnlyWithoutBlockingAndSaysWhy)
{
    // The folder must exist before mkfifo and symlink can create entries in it.
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto loop = folder.getChildFile ("loop");
    // The link names itself, so opening it fails with ELOOP, which is checked later.
    ASSERT_EQ (::symlink ("loop", loop.getFullPathName().toRawUTF8()), 0);
    const auto linked = folder.getChildFile ("linked");
    // The relative target resolves inside the folder. "plain" is written by the first entry of the
    // case array, which is initialised before any read.
    ASSERT_EQ (::symlink ("plain", linked.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        juce::File file;
        Problem problem;
    };

    // "<R>" plus maxBytes - 6 spaces plus "</R>" comes to maxBytes + 1 bytes, one over the cap.
    // Reading /dev/zero would never end, and the DTD case must be refused as a declaration without
    // opening the pipe it names.
    const Case cases[] = {
        { "plain", Write ("plain", "<R v=\"1\"/>"), Problem::none },
        { "with a byte-order mark", Write ("bom", "\xEF\xBB\xBF<R/>"), Problem::none },
        { "through a link", linked, Problem::none },
        { "missing", folder.getChildFile ("missing"), Problem::missing },
        { "a named pipe", pipe, Problem::pipe },
        { "a folder", folder, Problem::folder },
        { "a device", juce::File ("/dev/zero"), Problem::special },
        { "a link loop", loop, Problem::cannotOpen },
        { "blank", Write ("blank", "\n"), Problem::notXml },
        { "one byte over the cap", Write ("big", "<R>" + std::string (SafeXml::maxBytes - 6, ' ') + "</R>"),
          Problem::tooBig },
        { "cut inside a character", Write ("cut", "<R a=\"\xe2\x82"), Problem::notUtf8 },
        { "a DTD naming the pipe", Write ("dtd", "<!DOCTYPE R SYSTEM \"pipe\"><R/>"), Problem::declaration },
        { "nested 100,000 deep", Write ("deep", Nested (100000)), Problem::tooDeep },
    };

    for (const auto& c : cases)
    {
        const auto started = std::chrono::steady_clock::now();
        const auto result = SafeXml::ReadFile (c.file);

        EXPECT_EQ (result.problem, c.problem) << c.name;
        // The xml pointer is set exactly when no problem is reported.
        EXPECT_EQ (result.xml != nullptr, c.problem == Problem::none) << c.name;
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5)) << c.name;
    }

    const auto loopResult = SafeXml::ReadFile (loop);
    // Describe includes the system's message for the saved errno, so the reason for the failure
    // reaches the user.
    EXPECT_TRUE (loopResult.Describe().contains (std::strerror (ELOOP))) << loopResult.Describe();

    // Without read permission (also for root, whose override is taken away here).
    const auto locked = Write ("locked", "<R/>");
    // Mode 0 removes every permission bit.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    {
        Testing::ScopedNoReadOverride noOverride;
        const auto result = SafeXml::ReadFile (locked);
        EXPECT_EQ (result.problem, Problem::cannotOpen);
        // The error field keeps the errno from the failed open.
        EXPECT_EQ (result.error, EACCES);
        EXPECT_TRUE (SafeXml::IsReadFailure (result.problem));
    }
}
} // namespace
} // namespace Work
