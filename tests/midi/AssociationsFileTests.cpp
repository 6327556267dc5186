/*
 * Tests saving MIDI bindings to an XML file and loading them back through the manager fixture,
 * including the prompts around both. The fixture registers two command listeners, a slider and a
 * toggle, in a temporary folder unique to each test and deleted afterwards. Take captures every
 * listener's keys, the stored associations tree and the last-file setting, so a test can compare
 * states before and after an import. Document and Child build test files with the expected root
 * tag. AssociationsDialogs adds scripted dialog answers and chosen files, for the interactive
 * export and import paths.
 */
#include "core/SafeXml.h"
#include "midi/MidiManagerFixture.h"
#include "midi/MidiTexts.h"
#include "support/ScriptedDialogs.h"

#include <sys/stat.h>

#include <chrono>
#include <string>

using namespace Work::MidiCommands;
using namespace Work::MidiCommands::Testing;
using ImportResult = MidiGuiManager::ImportResult;

namespace
{
class AssociationsFile : public ManagerFixture
{
protected:
    // The Uuid in the folder name keeps concurrent test runs apart. The folder is created here and
    // removed with all its contents in the destructor.
    AssociationsFile()
    {
        folder.createDirectory();

        for (auto* c : { &a, &b })
            manager->RegisterCommandListener (c);

        manager->RegisterControlChangeListener (&slider);
        manager->RegisterToggleListener (&toggle);
    }

    ~AssociationsFile() override { folder.deleteRecursively(); }

    /** A known set of bindings, as the tests' "before". */
    void LearnSome()
    {
        // The assign calls return an empty string when the binding is accepted, so each
        // expectation confirms the key was bound.
        EXPECT_EQ (manager->TryAssignCommandKey (note60, &a), "");
        EXPECT_EQ (manager->TryAssignCommandKey (cc7v127, &a), "");
        EXPECT_EQ (manager->TryAssignCommandKey (note61, &b), "");
        EXPECT_EQ (manager->TryAssignControlChangeKey (cc20v100, &slider), "");
        EXPECT_EQ (manager->TryAssignToggleKey (note64, &toggle), "");
    }

    // Equality covers every field, so a restored state must match the listeners' keys, the stored
    // tree and the last file.
    struct Snapshot
    {
        juce::Array<int> a, b, slider, toggle;
        juce::StringArray stored; ///< "tag=keys" of the stored tree, sorted
        juce::String lastFile;

        bool operator== (const Snapshot& o) const
        {
            return a == o.a && b == o.b && slider == o.slider && toggle == o.toggle && stored == o.stored &&
                   lastFile == o.lastFile;
        }
    };

    // Declared as a friend so gtest finds it by argument lookup and prints readable key lists when
    // two snapshots differ.
    friend void PrintTo (const Snapshot& s, std::ostream* os)
    {
        const auto keys = [] (const juce::Array<int>& k)
        {
            juce::StringArray t;
            for (auto key : k)
                t.add (juce::String (key));
            return t.joinIntoString (" ");
        };

        *os << "a [" << keys (s.a) << "] b [" << keys (s.b) << "] slider [" << keys (s.slider) << "] toggle ["
            << keys (s.toggle) << "] stored [" << s.stored.joinIntoString (", ") << "] last file " << s.lastFile;
    }

    Snapshot Take() const
    {
        return { manager->GetCommandKeys (&a),
                 manager->GetCommandKeys (&b),
                 manager->GetControlChangeKeys (&slider),
                 manager->GetToggleKeys (&toggle),
                 StoredEntries(),
                 settings.getValue (Texts::LastFileKey()) };
    }

    // Yields an empty list if the stored setting does not parse. Sorting makes the comparison
    // independent of the order of the tree's children.
    juce::StringArray StoredEntries() const
    {
        juce::StringArray entries;

        if (const auto xml = Work::SafeXml::Parse (settings.getValue (Texts::AssociationsKey())))
            for (auto* child : xml->getChildIterator())
                entries.add (child->getTagName() + "=" + child->getStringAttribute (Value()));

        entries.sort (false);
        return entries;
    }

    juce::File Write (const juce::String& name, const juce::String& text) const
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    // Always writes to the same "doc" file, so each call replaces the document made by the
    // previous one.
    juce::File Document (const juce::String& children) const
    {
        const auto root = Texts::FileRootTag();
        return Write ("doc" + Texts::FileExtension(), "<" + root + ">" + children + "</" + root + ">");
    }

    // Builds a self-closing element whose only attribute is the value attribute, holding a
    // space-separated list of keys.
    static juce::String Child (const juce::String& tag, const juce::String& keys)
    {
        return "<" + tag + " " + Value() + "=\"" + keys + "\"/>";
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("midi-test-" + juce::Uuid().toString());
    RecordingCommandListener a { "A" }, b { "B" };
    RecordingSlider slider { "V", true };
    RecordingToggleListener toggle { "T" };
};

// After the export, A's bindings are removed and one of A's keys is given to the toggle. The
// import must move that key back and restore everything else, including the stored tree and the
// last file.
TEST_F (AssociationsFile, ExportThenImportGivesTheSameBindings)
{
    LearnSome();
    const auto file = folder.getChildFile ("all" + Texts::FileExtension());

    ASSERT_TRUE (manager->ExportAssociationsToFile (file));
    EXPECT_EQ (settings.getValue (Texts::LastFileKey()), file.getFullPathName());
    const auto before = Take();

    manager->RemoveAllCommandAssociations (&a, true);
    EXPECT_EQ (manager->TryAssignToggleKey (note60, &toggle), "");

    const auto result = manager->ImportAssociationsFromFile (file);
    EXPECT_EQ (result.outcome, ImportResult::imported);
    EXPECT_EQ (result.errors, "");
    EXPECT_EQ (Take(), before);
}

TEST_F (AssociationsFile, ExportedDocumentLayout)
{
    LearnSome();
    const auto file = folder.getChildFile ("layout" + Texts::FileExtension());
    ASSERT_TRUE (manager->ExportAssociationsToFile (file));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), Texts::FileRootTag());
    // Checks the raw file text, because the parsed tree does not show the XML declaration.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    juce::StringArray tags, values;

    for (auto* child : xml->getChildIterator())
    {
        tags.add (child->getTagName());
        values.add (child->getStringAttribute (Value()));
        // Each child must carry the value attribute and nothing else.
        EXPECT_EQ (child->getNumAttributes(), 1);
    }

    // commands, then control changes, then toggles
    EXPECT_EQ (tags, (juce::StringArray { "A", "B", "V", "T" }));
    // Values are decimal keys separated by spaces, listed in the order they were learned for each
    // listener.
    EXPECT_EQ (values, (juce::StringArray { "9452544 11536255", "9452800", "11539456", "9453568" }));
}

TEST_F (AssociationsFile, KeysMovingBetweenListenersImportWithoutErrors)
{
    LearnSome();
    // A takes the toggle's key, B takes A's first key and T takes B's key, each key currently
    // owned by another listener. No errors are expected, so a key's old owner does not count as a
    // conflict during an import.
    const auto file = Document (Child ("A", "9453568") + Child ("B", "9452544") + Child ("T", "9452800"));

    const auto result = manager->ImportAssociationsFromFile (file);

    EXPECT_EQ (result.errors, "");
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note64 }));
    EXPECT_EQ (manager->GetCommandKeys (&b), (juce::Array<int> { note60 }));
    EXPECT_EQ (manager->GetToggleKeys (&toggle), (juce::Array<int> { note61 }));
    EXPECT_TRUE (manager->GetControlChangeKeys (&slider).isEmpty()); // no child: cleared
}

TEST_F (AssociationsFile, ConflictsInsideTheFileAreReported)
{
    // A is read first and takes the shared key, so B reports a conflict naming A. B keeps only its
    // second key.
    const auto file = Document (Child ("A", "9452544") + Child ("B", "9452544 9452800"));

    const auto result = manager->ImportAssociationsFromFile (file);

    EXPECT_EQ (result.errors, "B" + Texts::ErrorNameSeparator() + Texts::ConflictPrefix() + "A" +
                                  Texts::ConflictSuffix() + Texts::ErrorEnd());
    EXPECT_EQ (manager->GetCommandKeys (&b), (juce::Array<int> { note61 }));
}

TEST_F (AssociationsFile, ACommandAndAToggleOnOneKeyImportTheFirstAndReportTheSecond)
{
    // Commands are imported before toggles, whatever the order of the file's children.
    const auto file = Document (Child ("T", "9452544 9452800") + Child ("A", "9452544"));

    const auto result = manager->ImportAssociationsFromFile (file);

    EXPECT_EQ (result.errors, "T" + Texts::ErrorNameSeparator() + Texts::ConflictPrefix() + "A" +
                                  Texts::ConflictSuffix() + Texts::ErrorEnd());
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note60 }));
    EXPECT_EQ (manager->GetToggleKeys (&toggle), (juce::Array<int> { note61 }));
}

TEST_F (AssociationsFile, RefusedFilesChangeNothingAndSayWhy)
{
    using Work::SafeXml::Problem;
    LearnSome();
    const auto before = Take();
    const auto root = Texts::FileRootTag();

    // evil.dtd defines the entity that the external-DTD case refers to. The nested entities grow
    // by a factor of ten per level, so c would expand to 1,000 characters.
    Write ("evil.dtd", "<!ENTITY e \"9453824\">");
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::String nested = "<!DOCTYPE " + root +
                                " [ <!ENTITY a \"xxxxxxxxxx\"> <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"> "
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"> ]><" +
                                root + "><A v=\"&c;\"/></" + root + ">";
    juce::String huge = "<" + root + ">" + Child ("A", "9452544");
    // Pads with 1<<20, or 1,048,576, spaces, enough to exceed the size cap while staying
    // well-formed.
    huge << juce::String::repeatedString (" ", 1 << 20) << "</" << root << ">";
    // 100,000 levels in 684 KB, under the size cap: the framework's parser recursed once
    // per level and ran out of stack.
    const auto deep = "<" + root + ">" + juce::String::repeatedString ("<A>", 100000) +
                      juce::String::repeatedString ("</A>", 100000) + "</" + root + ">";

    // Pairs the file text with the expected outcome. Errors must equal the description of the
    // expected problem.
    struct Case
    {
        const char* name;
        juce::String text;
        ImportResult::Outcome outcome;
        Problem problem;
    };

    // All of these texts go to the same case.xml file. The root tag is compared case-sensitively,
    // so a lower-case root is treated as another kind of file rather than a refusal. Any DTD or
    // entity declaration is refused, even one in lower case or one that only defines text.
    const Case cases[] = {
        { "empty", "", ImportResult::refused, Problem::notXml },
        { "garbage", "garbage", ImportResult::refused, Problem::notXml },
        { "other root", "<Other>" + Child ("A", "9452544") + "</Other>", ImportResult::wrongFile, Problem::none },
        { "root in other case",
          "<" + root.toLowerCase() + ">" + Child ("A", "9452544") + "</" + root.toLowerCase() + ">",
          ImportResult::wrongFile, Problem::none },
        { "external DTD", "<!DOCTYPE " + root + " SYSTEM \"evil.dtd\"><" + root + "><A v=\"&e;\"/></" + root + ">",
          ImportResult::refused, Problem::declaration },
        { "DTD naming a pipe", "<!DOCTYPE " + root + " SYSTEM \"pipe\"><" + root + "/>", ImportResult::refused,
          Problem::declaration },
        { "entity naming a device",
          "<!DOCTYPE " + root + " [<!ENTITY z SYSTEM \"/dev/zero\">]><" + root + ">&z;</" + root + ">",
          ImportResult::refused, Problem::declaration },
        { "entity in lower case", "<!entity x \"y\"><" + root + "/>", ImportResult::refused, Problem::declaration },
        { "nested entities", nested, ImportResult::refused, Problem::declaration },
        { "over the size cap", huge, ImportResult::refused, Problem::tooBig },
        { "nested 100,000 deep", deep, ImportResult::refused, Problem::tooDeep },
        { "processing instruction before text", "<" + root + "><?pi?>x</" + root + ">", ImportResult::refused,
          Problem::notXml },
        { "declaration not at the start", " <" + root + "/><?xml version=\"1.0\"?>", ImportResult::refused,
          Problem::notXml },
        { "unfinished character reference", "<" + root + ">&#x", ImportResult::refused, Problem::notXml },
        { "unknown entity", "<" + root + "><A v=\"&e;\"/></" + root + ">", ImportResult::refused, Problem::notXml },
    };

    for (const auto& c : cases)
    {
        // Each case must finish within five seconds, so an import that expands entities, recurses
        // or reads a pipe would fail here rather than hang the suite.
        const auto started = std::chrono::steady_clock::now();
        const auto result = manager->ImportAssociationsFromFile (Write ("case.xml", c.text));

        EXPECT_EQ (result.outcome, c.outcome) << c.name;
        EXPECT_EQ (result.errors, Work::SafeXml::Describe (c.problem)) << c.name;
        EXPECT_TRUE (Take() == before) << c.name;
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5)) << c.name;
    }

    juce::MemoryBlock binary;

    // Appends the first byte in memory of each i, giving 4096 bytes with no check that they form
    // valid text.
    for (int i = 0; i < 4096; ++i)
        binary.append (&i, 1);

    // Well-formed apart from one overlong character, which the framework's strings overrun on;
    // and a quoted value cut inside a character at the very end of the file.
    const std::string overlong = "<" + root.toStdString() + "><A v=\"9453824\"/>\xc1\x87</" + root.toStdString() + ">";
    const std::string cutShort = "<" + root.toStdString() + "><A v=\"9453824 \xe2\x82";
    // Held as std::string with raw bytes so they reach the file unconverted. All three must be
    // refused as not UTF-8.
    const std::pair<const char*, std::string> bytes[] = {
        { "binary", std::string ((const char*) binary.getData(), binary.getSize()) },
        { "overlong character", overlong },
        { "cut inside a character", cutShort },
    };

    for (const auto& [name, data] : bytes)
    {
        // replaceWithData writes the bytes exactly, without the text conversion that
        // replaceWithText would apply.
        const auto file = folder.getChildFile ("bytes");
        file.replaceWithData (data.data(), data.size());
        const auto result = manager->ImportAssociationsFromFile (file);
        EXPECT_EQ (result.outcome, ImportResult::refused) << name;
        EXPECT_EQ (result.errors, Work::SafeXml::Describe (Problem::notUtf8)) << name;
    }

    // Here the path itself is the problem, not its contents. A missing file, a folder, a named
    // pipe and a device are each refused with their own reason.
    const std::pair<juce::File, Problem> files[] = {
        { folder.getChildFile ("missing"), Problem::missing },
        { folder, Problem::folder },
        { pipe, Problem::pipe }, // does not block
        { juce::File ("/dev/zero"), Problem::special },
    };

    for (const auto& [file, problem] : files)
    {
        const auto result = manager->ImportAssociationsFromFile (file);
        EXPECT_EQ (result.outcome, ImportResult::refused) << file.getFullPathName();
        EXPECT_EQ (result.errors, Work::SafeXml::Describe (problem)) << file.getFullPathName();
    }

    // After every refusal above, the bindings, stored tree and last file must still be the ones
    // learned at the start.
    EXPECT_TRUE (Take() == before);
}

TEST_F (AssociationsFile, KeyListsAreReadSafely)
{
    // Builds one expected error entry: the listener name, the separator, the message and the end
    // marker. Entries for one child follow the order of its tokens.
    const auto entry = [] (const juce::String& name, const juce::String& error)
    { return name + Texts::ErrorNameSeparator() + error + Texts::ErrorEnd(); };

    struct Case
    {
        const char* name;
        juce::String children;
        juce::Array<int> keysOfA;
        juce::String errors;
    };

    std::string tokens;

    for (int i = 0; i < 100000; ++i)
    {
        const int n = i % 200; // 128 notes, then 72 program changes, over and over
        // For example, i = 5 gives 0x900500 and i = 130 gives 0xC00200. At i = 200 the pattern
        // repeats, so only 200 distinct keys occur.
        tokens += std::to_string (n < 128 ? 0x900000 + (n << 8) : 0xC00000 + ((n - 128) << 8)) + " ";
    }

    const juce::String manyTokens (tokens);

    // Listener tags match without regard to case, unlike the root tag. Invalid tokens are each
    // reported while the valid ones still bind. Repeated keys and extra spaces collapse silently,
    // and a second child with an already-seen tag adds nothing.
    const Case cases[] = {
        { "no children", "", {}, "" },
        { "tag in other case", Child ("a", "9452544"), { note60 }, "" },
        { "no value", "<A/>", {}, "" },
        { "empty value", Child ("A", ""), {}, "" },
        { "not a number", Child ("A", "abc"), {}, entry ("A", Texts::InvalidKey() + "abc") },
        { "not keys",
          Child ("A", "-5 99999999999 0x90 8388608 9452544"),
          { note60 },
          entry ("A", Texts::InvalidKey() + "-5") + entry ("A", Texts::InvalidKey() + "99999999999") +
              entry ("A", Texts::InvalidKey() + "0x90") + entry ("A", Texts::InvalidKey() + "8388608") },
        { "repeated key", Child ("A", "9452544  9452544"), { note60 }, "" },
        { "two children with one tag", Child ("A", "9452544") + Child ("A", "9452800"), { note60 }, "" },
    };

    for (const auto& c : cases)
    {
        // Gives A a key before each case, so an empty result shows that an import replaces A's
        // keys rather than adding to them.
        EXPECT_EQ (manager->TryAssignCommandKey (pc5, &a), "");
        const auto result = manager->ImportAssociationsFromFile (Document (c.children));

        EXPECT_EQ (result.outcome, ImportResult::imported) << c.name;
        EXPECT_EQ (manager->GetCommandKeys (&a), c.keysOfA) << c.name;
        EXPECT_EQ (result.errors, c.errors) << c.name;
    }

    // 100,000 tokens in one child must end with 128 keys bound, an error about too many keys, and
    // a run under five seconds.
    const auto file = Document (Child ("A", manyTokens));
    const auto started = std::chrono::steady_clock::now();
    const auto result = manager->ImportAssociationsFromFile (file);

    EXPECT_EQ (manager->GetCommandKeys (&a).size(), 128);
    EXPECT_TRUE (result.errors.contains (Texts::TooManyKeys())) << result.errors;
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
}

// Appends the extension unless the name already ends with it. An existing ".txt" is kept and the
// extension is added after it.
TEST (AssociationsExtension, AppendedWhenTheChosenFileHasAnother)
{
    const auto ext = Texts::FileExtension();
    EXPECT_EQ (MidiGuiManager::WithAssociationsExtension (juce::File ("/tmp/map")).getFullPathName(), "/tmp/map" + ext);
    EXPECT_EQ (MidiGuiManager::WithAssociationsExtension (juce::File ("/tmp/map.txt")).getFullPathName(),
               "/tmp/map.txt" + ext);
    EXPECT_EQ (MidiGuiManager::WithAssociationsExtension (juce::File ("/tmp/map" + ext)).getFullPathName(),
               "/tmp/map" + ext);
}

//==============================================================================
class AssociationsDialogs : public AssociationsFile
{
protected:
    // The test sets the files and answers to hand out and reads back the questions, messages,
    // chooser titles and start locations recorded.
    Work::Testing::ScriptedDialogs dialogs;
};

TEST_F (AssociationsDialogs, ExportAsksBeforeOverwritingTheFileActuallyWritten)
{
    LearnSome();
    const auto existing = Write ("map" + Texts::FileExtension(), "keep");

    // The chosen name lacks the extension, so the real target is the existing file. That is why
    // the manager must ask before writing, and "no" must leave "keep" in place.
    dialogs.files = { folder.getChildFile ("map") };
    dialogs.answers = { Work::Dialogs::no };
    manager->ExportAssociations();

    EXPECT_EQ (dialogs.questions, (juce::StringArray { Texts::OverwriteQuestion() }));
    EXPECT_EQ (existing.loadFileAsString(), "keep");

    dialogs.files = { folder.getChildFile ("map") };
    dialogs.answers = { Work::Dialogs::yes };
    manager->ExportAssociations();

    EXPECT_TRUE (existing.loadFileAsString().contains (Texts::FileRootTag()));
    EXPECT_EQ (settings.getValue (Texts::LastFileKey()), existing.getFullPathName());

    // The question count staying at 2 shows that choosing the full name skips the manager's own
    // question.
    dialogs.files = { existing }; // chosen with the extension: the dialog itself warned
    manager->ExportAssociations();
    EXPECT_EQ (dialogs.questions.size(), 2);
    EXPECT_EQ (dialogs.startLocations.getLast(), existing); // starts at the last file
}

TEST_F (AssociationsDialogs, ExportFailureIsReported)
{
    // The parent folders do not exist, so writing fails. The failure is reported with the full
    // path, and the last file is not recorded.
    const auto target = folder.getChildFile ("no/such/folder/map" + Texts::FileExtension());
    dialogs.files = { target };

    manager->ExportAssociations();

    EXPECT_EQ (dialogs.messages,
               (juce::StringArray { Texts::ExportFailure() + target.getFullPathName() + Texts::ExportFailureEnd() }));
    EXPECT_EQ (settings.getValue (Texts::LastFileKey()), "");
}

TEST_F (AssociationsDialogs, ImportAsksFirstAndReportsWhatItCouldNotBind)
{
    LearnSome();
    const auto before = Take();
    const auto file = Document (Child ("A", "abc 9452544"));

    // Answering "no" to the first question must stop before any file chooser opens.
    dialogs.answers = { Work::Dialogs::no };
    dialogs.files = { file };
    manager->ImportAssociations();
    EXPECT_TRUE (Take() == before);
    EXPECT_EQ (dialogs.chooserTitles.size(), 0);

    dialogs.answers = { Work::Dialogs::yes }; // then the chooser is cancelled
    dialogs.files.clear();
    manager->ImportAssociations();
    EXPECT_TRUE (Take() == before);

    dialogs.answers = { Work::Dialogs::yes };
    // A file with another root yields the wrong-file message and no changes.
    dialogs.files = { Write ("wrong.xml", "<Other/>") };
    manager->ImportAssociations();
    EXPECT_EQ (dialogs.messages, (juce::StringArray { Texts::WrongFile() }));
    EXPECT_TRUE (Take() == before);

    dialogs.answers = { Work::Dialogs::yes };
    dialogs.files = { file };
    // A partly valid file still imports. The bad token is reported, the valid key replaces both of
    // A's learned keys, and the file becomes the last file.
    manager->ImportAssociations();
    EXPECT_EQ (dialogs.messages[dialogs.messages.size() - 1],
               "A" + Texts::ErrorNameSeparator() + Texts::InvalidKey() + "abc" + Texts::ErrorEnd());
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note60 }));
    EXPECT_EQ (settings.getValue (Texts::LastFileKey()), file.getFullPathName());

    // A refused file is named with the reason; nothing changes.
    const auto after = Take();
    // A named pipe is refused without blocking. The message names the path and gives the reason on
    // the next line.
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    dialogs.answers = { Work::Dialogs::yes };
    dialogs.files = { pipe };
    manager->ImportAssociations();
    EXPECT_EQ (dialogs.messages[dialogs.messages.size() - 1],
               Texts::ImportRefused() + pipe.getFullPathName() + "\n" +
                   Work::SafeXml::Describe (Work::SafeXml::Problem::pipe));
    EXPECT_TRUE (Take() == after);
}
} // namespace
