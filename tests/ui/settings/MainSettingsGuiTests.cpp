/*
 * Tests how MainSettings loads, matches and saves its items, using real files in a temporary
 * folder, and how the settings file under it copes with broken, linked, locked and unwritable
 * files. MainSettingsTest gives each test a fresh folder, plus helpers that find the one file in
 * it, name an item's key and plant raw texts. SettingsFileTest adds a file in the program's own
 * layout and builders for broken byte contents. Most tests build a MainSettings on the folder and
 * change values through items or the user settings. They then dispatch messages so change
 * notifications land, save, and read back with a second MainSettings. Many cases make pipes, links
 * and permission changes with POSIX calls.
 */
#include "core/SafeXml.h"
#include "engine/audio/AudioDevice.h"
#include "midi/MidiGuiManager.h"
#include "midi/MidiTexts.h"
#include "support/ScopedNoReadOverride.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/settings/MainSettings.h"
#include "ui/settings/SettingsNotices.h"
#include "ui/window/MainAppWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace Work
{
namespace
{
// The folder is made fresh for each test and deleted recursively in TearDown, so files, links and
// kept copies a test leaves behind never reach the next test.
class MainSettingsTest : public ::testing::Test
{
protected:
    juce::File folder = GuiTest::MakeTempFolder ("tornavel-settings");

    void TearDown() override { folder.deleteRecursively(); }

    // Returns the only file in the folder. With no file or with several, it returns a default
    // juce::File, so a test that expects exactly one settings file gets an empty path to fail on.
    juce::File SettingsFile() const
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false);
        return files.size() == 1 ? files[0] : juce::File();
    }

    // An item is either a bool item or a choice item. A bool lookup that finds nothing falls
    // through to the choice lookup, whose result is used without a null check, so the item must be
    // one of the two.
    juce::String KeyOf (MainSettings& settings, int item)
    {
        if (auto* b = settings.GetBoolItem (item))
            return b->GetKey();
        return settings.GetChoiceItem (item)->GetKey();
    }

    /** Writes raw texts under the items' keys, as another session would have left them. */
    void WriteFile (std::initializer_list<std::pair<int, const char*>> entries)
    {
        // This MainSettings lives only for the call. SaveIfNeeded puts its texts in the file
        // before it goes, and the next MainSettings on the folder reads them as stored.
        MainSettings settings (folder);
        for (auto& [item, text] : entries)
            settings.GetUserSettings()->setValue (KeyOf (settings, item), juce::String (text));
        settings.GetUserSettings()->SaveIfNeeded();
    }
};

TEST_F (MainSettingsTest, FreshStartTakesDefaultsAndFirstSaveWritesTheKeysInSaveOrder)
{
    MainSettings settings (folder);
    // Constructing a MainSettings makes it the object Instance points at.
    EXPECT_EQ (MainSettings::Instance, &settings);

    // Indexed by item for items below 10 and at 0 for item 14. Item 2 reads boolDefaults[2], which
    // is true; item 14 reads boolDefaults[0], which is false.
    const bool boolDefaults[] = { false, true, true, false, false, false, false, false, false, false };
    for (int item : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 14 })
        EXPECT_EQ (settings.GetState (item), boolDefaults[item < 10 ? item : 0]) << "item " << item;

    EXPECT_EQ (settings.GetSelectedIndex (10), 0);
    EXPECT_EQ (settings.GetSelectedIndex (11), 0);
    EXPECT_EQ (settings.GetSelectedIndex (12), 0);
    // Item 13 defaults to index 10, which matches the latencyCompensationMs of 10 below and the
    // "10 ms" text the next test sees saved.
    EXPECT_EQ (settings.GetSelectedIndex (13), 10);
    EXPECT_EQ (settings.GetSelectedIndex (15), 1);

    EXPECT_EQ (settings.GetChoiceItem (11)->GetChoices().size(), 5);
    EXPECT_EQ (settings.GetChoiceItem (12)->GetChoices().size(), 21);
    EXPECT_EQ (settings.GetChoiceItem (13)->GetChoices().size(), 26);

    const auto& engine = settings.GetEngineSettings();
    EXPECT_TRUE (engine.advanceCursorAfterRecording.load());
    EXPECT_TRUE (engine.moveCursorsAfterUndoRedo.load());
    EXPECT_FALSE (engine.inputThru.load());
    EXPECT_EQ (engine.latencyCompensationMs.load(), 10);
    // A repeat filter of -1 goes with item 12's default index 0; the rebuild test's first case
    // also maps index 0 to -1.
    EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), -1);
    EXPECT_TRUE (MidiCommands::ToggleControlChangeAsTrigger.load());

    // The save order differs from item numbers: choice items 10 to 13 sit among the bool items, as
    // the expected list spells out.
    settings.Save();
    auto xml = juce::XmlDocument::parse (SettingsFile());
    ASSERT_NE (xml, nullptr);

    juce::StringArray keys;
    for (auto* value : xml->getChildIterator())
        keys.add (value->getStringAttribute ("name"));

    juce::StringArray expected;
    for (int item : { 1, 2, 10, 3, 11, 12, 13, 4, 5, 6, 7, 8, 9, 14, 15 })
        expected.add (KeyOf (settings, item));
    EXPECT_EQ (keys, expected);

    // Fifteen distinct names show that no two items share a key, so no item's save overwrites
    // another's value.
    std::set<juce::String> distinct (keys.begin(), keys.end());
    EXPECT_EQ (distinct.size(), 15u);
}

TEST_F (MainSettingsTest, StoredTextsAreMatchedIgnoringCaseAndUnknownTextsFallBack)
{
    WriteFile ({ { 5, "YES" },     // off by default, stored on in capitals
                 { 1, "perhaps" }, // on by default: an unknown text reads as off
                 { 3, "sHoWn" },
                 { 12, "75 MS" },
                 { 13, "three" }, // unknown: the default index
                 { 14, "yes" },
                 { 15, "THIRD" } });

    // Bool texts and choice texts are both matched ignoring case: "YES" and "sHoWn" read as on,
    // "75 MS" finds index 8 and "THIRD" finds index 2.
    MainSettings settings (folder);
    EXPECT_TRUE (settings.GetState (5));
    EXPECT_FALSE (settings.GetState (1));
    EXPECT_TRUE (settings.GetState (3));
    EXPECT_EQ (settings.GetSelectedIndex (12), 8);
    EXPECT_EQ (settings.GetSelectedIndex (13), 10);
    EXPECT_TRUE (settings.GetState (14));
    EXPECT_EQ (settings.GetSelectedIndex (15), 2);

    // Loading also sets the words other threads read. Item 5 on gives inputThru true, and index 8
    // of item 12 gives a repeat filter of 75 ms.
    EXPECT_TRUE (settings.GetEngineSettings().inputThru.load());
    EXPECT_FALSE (settings.GetEngineSettings().advanceCursorAfterRecording.load());
    EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), 75);

    // Written back as the choice texts themselves.
    settings.Save();
    // Save writes each item's own choice text, not the raw text that was read. "perhaps" goes back
    // as choice 0, "yes" as choice 1 and "THIRD" as choice 2.
    auto* file = settings.GetUserSettings();
    EXPECT_EQ (file->getValue (KeyOf (settings, 1)), settings.GetBoolItem (1)->GetChoices()[0]);
    EXPECT_EQ (file->getValue (KeyOf (settings, 15)), settings.GetChoiceItem (15)->GetChoices()[2]);
    EXPECT_EQ (file->getValue (KeyOf (settings, 14)), settings.GetBoolItem (14)->GetChoices()[1]);
    EXPECT_EQ (file->getValue (KeyOf (settings, 13)), "10 ms");
}

TEST_F (MainSettingsTest, ChangedValuesReachTheOtherThreadsWordsAndRebuildOnlyWhileTheDialogIsOpen)
{
    MainSettings settings (folder);
    GuiTest::DispatchMessages(); // the first notifications of the load

    int rebuilds = 0;
    // The rebuilder only counts its calls; the open-dialog flag decides whether a change reaches
    // it.
    settings.SetContentRebuilder ([&] { ++rebuilds; });

    struct Case
    {
        int item;
        int index;
        int64_t repeatFilterMs;
    };
    // Each index of item 12 maps to a repeat-filter time: 0 gives -1, 4 gives 20, 5 gives 30, 8
    // gives 75, 10 gives 150 and 20 gives 1000. The cases run out of order so each change starts
    // from a different index.
    for (auto c : { Case { 12, 0, -1 }, Case { 12, 8, 75 }, Case { 12, 20, 1000 }, Case { 12, 4, 20 },
                    Case { 12, 5, 30 }, Case { 12, 10, 150 } })
    {
        auto* item = settings.GetChoiceItem (c.item);
        // Assigning a choice text to the item's value stands in for a control. The selection and
        // the MIDI word follow only once DispatchMessages delivers the change.
        item->GetValue() = item->GetChoices()[c.index];
        GuiTest::DispatchMessages();
        EXPECT_EQ (item->GetSelectedIndex(), c.index);
        EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), c.repeatFilterMs) << "index " << c.index;
    }
    // Six changes made with the dialog never opened caused no rebuild.
    EXPECT_EQ (rebuilds, 0);

    settings.SetOptionsDialogOpen (true);

    auto* latency = settings.GetChoiceItem (13);
    // A text that differs from a choice only in case is taken as that choice, here index 3.
    latency->GetValue() = "3 MS";
    GuiTest::DispatchMessages();
    EXPECT_EQ (latency->GetSelectedIndex(), 3);
    EXPECT_EQ (settings.GetEngineSettings().latencyCompensationMs.load(), 3);
    EXPECT_EQ (rebuilds, 1);

    // Item 9's state and ToggleControlChangeAsTrigger run opposite ways: choice 1 makes the state
    // true and the word false.
    auto* toggles = settings.GetBoolItem (9);
    toggles->GetValue() = toggles->GetChoices()[1];
    GuiTest::DispatchMessages();
    EXPECT_TRUE (settings.GetState (9));
    EXPECT_FALSE (MidiCommands::ToggleControlChangeAsTrigger.load());
    EXPECT_EQ (rebuilds, 2);

    // Two changes before one dispatch still give one rebuild each, taking the count from 2 to 4.
    auto* division = settings.GetChoiceItem (11);
    division->GetValue() = division->GetChoices()[4];
    auto* follow = settings.GetBoolItem (8);
    follow->GetValue() = follow->GetChoices()[1];
    GuiTest::DispatchMessages();
    EXPECT_EQ (settings.GetEngineSettings().loopDivision.load(), 4);
    EXPECT_TRUE (settings.GetEngineSettings().recordingFollowsCursor.load());
    EXPECT_EQ (rebuilds, 4);

    // A text that is no choice leaves the selection as it was.
    latency->GetValue() = "soon";
    GuiTest::DispatchMessages();
    EXPECT_EQ (latency->GetSelectedIndex(), 3);

    // After this close, the count reaches 5. That is one more than the 4 before, over two changes:
    // the "soon" text made while the dialog was open, and the one made after it closed.
    settings.SetOptionsDialogOpen (false);
    toggles->GetValue() = toggles->GetChoices()[0];
    GuiTest::DispatchMessages();
    EXPECT_EQ (rebuilds, 5);
    EXPECT_TRUE (MidiCommands::ToggleControlChangeAsTrigger.load());
}

TEST_F (MainSettingsTest, SaveChangesTheFileOnlyWhereATextDiffers)
{
    // Item 2 is stored off while its default is on, so the file holds a text that differs from the
    // default.
    WriteFile ({ { 2, "no" } });
    {
        MainSettings settings (folder);
        // The first save rewrites the planted file in the program's own form; the bytes read after
        // it are the baseline.
        settings.Save();
    }
    const auto first = SettingsFile().loadFileAsString();

    MainSettings settings (folder);
    EXPECT_FALSE (settings.GetState (2));
    // Loading and saving with nothing changed leaves the file byte for byte as it was.
    settings.Save();
    EXPECT_EQ (SettingsFile().loadFileAsString(), first);

    // One changed text does reach the file, as a fresh MainSettings reads it back.
    settings.GetBoolItem (6)->GetValue() = settings.GetBoolItem (6)->GetChoices()[1];
    GuiTest::DispatchMessages();
    settings.Save();
    MainSettings reread (folder);
    EXPECT_TRUE (reread.GetState (6));
}

/** Settings files as the user may find them: the program's own, and broken ones. */
class SettingsFileTest : public MainSettingsTest
{
protected:
    // The path of the settings file as MainSettings names it. WriteProgramsFile sets it, so each
    // SettingsFileTest calls that first.
    juce::File file;

    /** A file as the program writes it: the items, then the device setup, then the
        MIDI bindings. Leaves file naming it. */
    juce::MemoryBlock WriteProgramsFile (const char* inputThruText = "Yes")
    {
        {
            MainSettings settings (folder);
            auto* userSettings = settings.GetUserSettings();
            file = userSettings->GetFile();
            // Saved once with defaults before the extra values are set, so the items come first in
            // the file and the values set below follow them.
            settings.Save();
            // The raw text goes in under item 5's key. Callers pass "No" or "perhaps" to plant
            // other states than the default "Yes".
            userSettings->setValue (KeyOf (settings, 5), juce::String (inputThruText));

            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "ALSA");
            setup.setAttribute ("audioOutputDeviceName", "USB Audio; Front output / input");
            setup.setAttribute ("audioInputDeviceName", "USB Audio; Front output / input");
            userSettings->setValue (AudioDevice::GetDeviceStateKey(), &setup);

            juce::XmlElement bindings (MidiCommands::Texts::AssociationsKey());
            // One binding with a known key, which the readable-file test reads back as 0x903c00.
            bindings.createNewChildElement ("binding")->setAttribute ("key", 0x903c00);
            userSettings->setValue (MidiCommands::Texts::AssociationsKey(), &bindings);
            userSettings->SaveIfNeeded();
        }

        // The bytes are read after the MainSettings scope ends, so they are exactly what the save
        // wrote.
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    static juce::MemoryBlock Garbage (size_t size)
    {
        juce::MemoryBlock bytes (size);
        // A fixed seed makes the garbage the same in every run, so a failure repeats.
        juce::Random random (14);
        random.fillBitsRandomly (bytes.getData(), size);
        return bytes;
    }

    static juce::MemoryBlock Text (const char* text) { return juce::MemoryBlock (text, strlen (text)); }

    /** A file whose value under key, once parsed, would follow a DTD to a pipe. */
    static juce::MemoryBlock UnsafeValue (const juce::String& key)
    {
        // The XML escapes hide the DTD inside an attribute, so the file itself is well-formed.
        // Only parsing the value as XML would meet the declaration.
        return Text (("<PROPERTIES><VALUE name=\"" + key +
                      "\" val=\"&lt;!DOCTYPE a SYSTEM 'pipe'&gt;&lt;a/&gt;\"/></PROPERTIES>")
                         .toRawUTF8());
    }
};

TEST_F (SettingsFileTest, AFileThatCannotBeUnderstoodIsKeptByteForByteAndSaysWhy)
{
    using SafeXml::Problem;
    const auto full = WriteProgramsFile();
    // The offset of the device name in the program's own file. Cutting there ends the bytes inside
    // the device setup value, which the first case expects to read as not XML.
    const auto cut = full.toString().indexOf ("USB Audio");
    ASSERT_GT (cut, 0);
    const auto pipe = folder.getChildFile ("pipe");
    // A named pipe called pipe beside the file, which the DTD cases name. Opening a FIFO for
    // reading waits for a writer, so a reader that followed them would hang, and the five-second
    // check would fail.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Each level adds "<a>" and "</a>", 7 bytes in all. So 1,000,000 levels make about 7 MB and
    // 100,000 levels about 700 KB, the sizes the case names give.
    const auto deep = [] (int levels)
    {
        return Text ((juce::String ("<PROPERTIES><VALUE name=\"x\">") + juce::String::repeatedString ("<a>", levels) +
                      juce::String::repeatedString ("</a>", levels) + "</VALUE></PROPERTIES>")
                         .toRawUTF8());
    };
    // The framework's compressed format: a magic number, then deflated data.
    juce::MemoryOutputStream compressed;
    // makeInt folds four characters into one int, which is written before the deflated stream.
    compressed.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));
    {
        juce::GZIPCompressorOutputStream zipped (compressed, 9);
        // A megabyte of one repeated letter, which deflate shrinks far below that size.
        zipped.writeRepeatedByte ('a', 1 << 20);
    }
    // A file of 77 bytes that ends inside a character of a quoted value.
    std::string truncated = "<PROPERTIES><VALUE name=\"inputThru\" val=\"Yes\"/><VALUE name=\"x\" val=\"";
    // Pads with 'e' so that the prefix, the padding and the two final bytes add up to 77. The
    // padding is 77 minus the prefix length minus 2.
    truncated += std::string (77 - truncated.size() - 2, 'e') + "\xe2\x82";

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String problem;
    };
    // Each case pairs the bytes that replace the file with the exact problem text GetFileProblem
    // must give for them.
    const Case cases[] = {
        { "cut inside the device setup", juce::MemoryBlock (full.getData(), (size_t) cut),
          SafeXml::Describe (Problem::notXml) },
        { "garbage", Garbage (4096), SafeXml::Describe (Problem::notUtf8) },
        { "another root tag",
          Text ("<?xml version=\"1.0\"?>\n<SETTINGS><VALUE name=\"inputThru\" val=\"Yes\"/></SETTINGS>"),
          "It is not a Tornavel settings file." },
        { "empty", {}, SafeXml::Describe (Problem::notXml) },
        { "50 MB of garbage", Garbage (50u << 20), SafeXml::Describe (Problem::tooBig) },
        { "1,000,000 levels deep (7 MB)", deep (1000000), SafeXml::Describe (Problem::tooBig) },
        { "100,000 levels deep (700 KB)", deep (100000), SafeXml::Describe (Problem::tooDeep) },
        { "a DTD naming a named pipe", Text ("<!DOCTYPE PROPERTIES SYSTEM \"pipe\"><PROPERTIES/>"),
          SafeXml::Describe (Problem::declaration) },
        { "an entity naming a device",
          Text ("<!DOCTYPE PROPERTIES [<!ENTITY z SYSTEM \"/dev/zero\">]><PROPERTIES><VALUE name=\"a\" "
                "val=\"&z;\"/></PROPERTIES>"),
          SafeXml::Describe (Problem::declaration) },
        { "cut inside a character", juce::MemoryBlock (truncated.data(), truncated.size()),
          SafeXml::Describe (Problem::notUtf8) },
        { "the compressed format", compressed.getMemoryBlock(), SafeXml::Describe (Problem::notUtf8) },
        { "a device state that would be parsed with a DTD", UnsafeValue (AudioDevice::GetDeviceStateKey()),
          "It holds a value that cannot be read safely." },
        { "a plug-in list that would be parsed with a DTD", UnsafeValue (MainAppWindow::GetPluginListKey()),
          "It holds a value that cannot be read safely." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Guards the 77-byte arithmetic: only the case that cuts inside a character may be exactly
        // 77 bytes long, and it must be.
        ASSERT_EQ (c.bytes.getSize() == 77, juce::String (c.name) == "cut inside a character");
        // Deletes the previous case's settings file and kept copy. Names outside the Tornavel*
        // pattern, such as the pipe, stay.
        for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "Tornavel*"))
            old.deleteFile();

        // (The framework deletes a file that is replaced with no data.)
        ASSERT_TRUE (c.bytes.isEmpty() ? file.create().wasOk()
                                       : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // Timed so that a load which loops, or waits on a pipe or device, fails inside the test
        // instead of hanging it.
        const auto started = std::chrono::steady_clock::now();
        MainSettings settings (folder);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));

        // An unreadable file is renamed, not deleted. The copy sits in the same folder under the
        // file's name followed by ".unreadable-" and more, and the original name is left free.
        const auto kept = settings.GetKeptUnreadableFile();
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_EQ (kept.getParentDirectory(), folder);
        EXPECT_TRUE (kept.getFileName().startsWith (file.getFileName() + ".unreadable-")) << kept.getFileName();
        EXPECT_FALSE (file.exists());
        // inputThru falls back to its default, off, even though the program's own file stored it
        // on.
        EXPECT_FALSE (settings.GetState (MainSettings::inputThru));
        EXPECT_EQ (settings.GetFileProblem(), c.problem);
        EXPECT_TRUE (GetSettingsFileMessage (settings).startsWith (c.problem));
        EXPECT_TRUE (GetSettingsFileMessage (settings).endsWith ("\n" + kept.getFullPathName()));

        // The write check and the saves that follow make a new file beside the copy.
        EXPECT_TRUE (settings.CanSave());
        // The write check succeeds once the bad file has been moved aside.
        EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));
        // Save then writes a new file under the original name, beside the kept copy.
        settings.Save();
        EXPECT_TRUE (file.existsAsFile());

        juce::MemoryBlock keptBytes;
        kept.loadFileAsData (keptBytes);
        // Compared as byte strings: an empty block has no data to hand to memcmp.
        const auto asBytes = [] (const juce::MemoryBlock& block)
        { return std::string (block.isEmpty() ? "" : (const char*) block.getData(), block.getSize()); };
        // The kept copy must hold the very bytes that were written, including none for the empty
        // case.
        EXPECT_EQ (asBytes (keptBytes), asBytes (c.bytes));
    }
}

TEST_F (SettingsFileTest, AFileThatCannotBeReadOrKeptIsLeftAsItIsAndNeverSavedOver)
{
    using SafeXml::Problem;
    WriteProgramsFile();
    const auto saved = file.loadFileAsString();
    // Gives the folder its write permission back before deleting, since one case locks it and
    // nothing could be removed otherwise. It runs once more after the loop so TearDown can delete
    // the folder.
    const auto reset = [this]
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        for (const auto& old : folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, false))
            old.isDirectory() ? old.deleteRecursively() : old.deleteFile();
    };

    // A plain file named f that the link cases point through. It must come through every case
    // unchanged.
    const auto plainFile = folder.getChildFile ("f");
    // Each link case first rewrites f with the saved text, then makes the settings file a link
    // with the given text.
    const auto linkTo = [&] (const char* target)
    {
        ASSERT_TRUE (plainFile.replaceWithText (saved));
        ASSERT_EQ (::symlink (target, file.getFullPathName().toRawUTF8()), 0);
    };

    struct Case
    {
        const char* name;
        std::function<void()> make;
        juce::String problem;
    };
    const Case cases[] = {
        { "a named pipe", [&] { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); },
          SafeXml::Describe (Problem::pipe) },
        { "a folder", [&] { ASSERT_TRUE (file.createDirectory().wasOk()); }, SafeXml::Describe (Problem::folder) },
        { "a link to itself",
          [&] { ASSERT_EQ (::symlink (file.getFileName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0); },
          SafeXml::Describe (Problem::cannotOpen, ELOOP) },
        { "a chain of 41 links, one more than the system follows",
          [&]
          {
              ASSERT_TRUE (folder.getChildFile ("real.settings").replaceWithText (saved));
              // Links the settings file to hop-1, each hop-i to hop-(i+1), and hop-40 to
              // real.settings: 41 links in all, so opening stops with ELOOP before it reaches the
              // file.
              for (int i = 0; i < 41; ++i)
                  ASSERT_EQ (::symlink (i == 40 ? "real.settings" : ("hop-" + juce::String (i + 1)).toRawUTF8(),
                                        (i == 0 ? file : folder.getChildFile ("hop-" + juce::String (i)))
                                            .getFullPathName()
                                            .toRawUTF8()),
                             0);
          },
          SafeXml::Describe (Problem::cannotOpen, ELOOP) },
        { "without read permission",
          [&]
          {
              ASSERT_TRUE (file.replaceWithText (saved));
              // Mode 0200 leaves write permission but not read, so opening for reading gives
              // EACCES.
              ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0200), 0);
          },
          SafeXml::Describe (Problem::cannotOpen, EACCES) },
        { "not understood in a folder that cannot be written",
          [&]
          {
              ASSERT_TRUE (file.replaceWithText ("garbage"));
              // Mode 0500 lets the file be read but not renamed inside the folder. So the file
              // that is not understood cannot be set aside, and the message adds the rename's
              // error text.
              ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0500), 0);
          },
          SafeXml::Describe (Problem::notXml) +
              " It cannot be renamed to keep it: " + juce::String (std::strerror (EACCES)) + "." },
        // Links that the system does not follow to a file: they are never followed by
        // their text either, and the plain file f is left alone.
        { "a link through a missing folder and ..", [&] { linkTo ("missing/../Tornavel.settings"); },
          SafeXml::Describe (Problem::cannotOpen, ENOENT) },
        { "a link to a plain file with a slash", [&] { linkTo ("f/"); },
          SafeXml::Describe (Problem::cannotOpen, ENOTDIR) },
        { "a link through a plain file and ..", [&] { linkTo ("f/../g"); },
          SafeXml::Describe (Problem::cannotOpen, ENOTDIR) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reset();
        c.make();
        // A snapshot of the folder's entries, compared after the MainSettings is gone to show that
        // nothing was made, moved or removed.
        const auto before = folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, false);

        {
            // Also for root: the permissions are what they say.
            Testing::ScopedNoReadOverride noOverride;
            const auto started = std::chrono::steady_clock::now();
            MainSettings settings (folder);
            EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));

            // When the file can be neither read nor kept, saving is switched off and no kept copy
            // is named.
            EXPECT_FALSE (settings.CanSave());
            EXPECT_EQ (settings.GetKeptUnreadableFile(), juce::File());
            EXPECT_EQ (settings.GetFileProblem(), c.problem);
            EXPECT_TRUE (GetSettingsFileMessage (settings).startsWith (c.problem));
            EXPECT_TRUE (GetSettingsFileMessage (settings).endsWith ("\n" + file.getFullPathName()));

            // A changed setting goes through both save paths: MainSettings::Save writes nothing,
            // and the settings file's own Save returns false.
            settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
            GuiTest::DispatchMessages();
            settings.Save();
            EXPECT_FALSE (settings.GetUserSettings()->Save());
        }

        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, false), before);
        // If f exists, its text must still be the saved one. When it does not exist, both sides
        // are the saved text and the check always passes.
        EXPECT_EQ (plainFile.existsAsFile() ? plainFile.loadFileAsString() : saved, saved);
    }

    reset();
}

TEST_F (SettingsFileTest, ALinkedFileStaysALinkAndSavesGoToTheFileItNames)
{
    WriteProgramsFile ("No");
    const auto dotfiles = folder.getChildFile ("dotfiles");
    ASSERT_TRUE (dotfiles.createDirectory().wasOk());
    const auto target = dotfiles.getChildFile ("tornavel.xml");
    // The file moves into dotfiles, and its old name becomes a relative link to it.
    ASSERT_TRUE (file.moveFileTo (target));
    ASSERT_EQ (::symlink ("dotfiles/tornavel.xml", file.getFullPathName().toRawUTF8()), 0);

    {
        MainSettings settings (folder);
        // The settings object works on the link's target, not on the link's path.
        EXPECT_EQ (settings.GetUserSettings()->GetFile(), target);
        EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));
        settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
        GuiTest::DispatchMessages();
        settings.Save();
    }

    // The save wrote through the link: the link remains, still names the same target, and dotfiles
    // holds one file, so no temporary copy stayed beside it.
    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (file.getLinkedTarget(), target);
    EXPECT_EQ (dotfiles.getNumberOfChildFiles (juce::File::findFiles), 1);

    MainSettings reread (folder);
    EXPECT_TRUE (reread.GetState (MainSettings::inputThru));

    // A link to a file that is not there yet: the first save makes that file.
    ASSERT_TRUE (target.deleteFile());
    {
        MainSettings fresh (folder);
        // A link to a missing file still counts as savable, and the save creates the file the link
        // names.
        EXPECT_TRUE (fresh.CanSave());
        fresh.Save();
    }
    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_TRUE (target.existsAsFile());
}

TEST_F (SettingsFileTest, ALinkMadeWhileTheProgramRunsStaysALinkAndItsTargetIsWritten)
{
    WriteProgramsFile ("No");
    const auto target = folder.getChildFile ("dotfiles/tornavel.xml");

    MainSettings settings (folder);
    // Opened while the name is still a plain file, so GetFile is the name itself.
    EXPECT_EQ (settings.GetUserSettings()->GetFile(), file);

    // The settings file swapped for a link into a dotfiles folder.
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.moveFileTo (target));
    ASSERT_EQ (::symlink ("dotfiles/tornavel.xml", file.getFullPathName().toRawUTF8()), 0);

    settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
    GuiTest::DispatchMessages();
    // The save sees the link made since opening, writes to its target and updates GetFile to it.
    settings.Save();

    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (settings.GetUserSettings()->GetFile(), target);
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (MainSettings (folder).GetState (MainSettings::inputThru));
    const auto saved = target.loadFileAsString();

    // Changed into a link that the system does not follow: the save fails and says why.
    ASSERT_TRUE (file.deleteFile());
    // A trailing slash makes the system treat the target as a folder, so resolving it gives
    // ENOTDIR.
    ASSERT_EQ (::symlink ("dotfiles/tornavel.xml/", file.getFullPathName().toRawUTF8()), 0);
    settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "No";
    GuiTest::DispatchMessages();
    settings.Save();
    // The failed save keeps the change pending. Its problem text is the system's error text
    // followed by a full stop.
    EXPECT_TRUE (settings.GetUserSettings()->NeedsSaving());
    EXPECT_EQ (settings.GetUserSettings()->GetSaveProblem(), juce::String (std::strerror (ENOTDIR)) + ".");
    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), saved);
}

TEST_F (SettingsFileTest, WhatSavesCutOffByAKillLeftIsGoneAfterTheNextStart)
{
    WriteProgramsFile();
    // Two leftovers beside the settings file. The next start removes the first and leaves the
    // other, named .saving-notours, as it is.
    const auto leftover = file.getSiblingFile (file.getFileName() + ".saving-q3ZxY1");
    const auto notOurs = file.getSiblingFile (file.getFileName() + ".saving-notours");
    ASSERT_TRUE (leftover.replaceWithText ("<PROPERTIES><VALUE name=\"cut"));
    ASSERT_TRUE (notOurs.replaceWithText ("kept"));

    MainSettings settings (folder);
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (notOurs.existsAsFile());
    // Clearing a leftover reports no problem with the settings file itself.
    EXPECT_EQ (settings.GetFileProblem(), juce::String());
}

TEST_F (SettingsFileTest, AValueTheReaderWouldRefuseIsLeftOutAndEveryOtherValueIsSaved)
{
    const auto plainKey = MidiCommands::Texts::LastFileKey();
    const auto xmlKey = MidiCommands::Texts::AssociationsKey();
    // Every left-out problem text starts with this, before the reader's own reason.
    const auto notWritten = juce::String ("Not written, since it could not be read back. ");
    // Called at once: a short-lived MainSettings supplies the key of advanceCursorAfterRecording,
    // which the case comment calls the first key of the file.
    const auto firstKey = [this]
    {
        MainSettings settings (folder);
        return KeyOf (settings, MainSettings::advanceCursorAfterRecording);
    }();

    struct Case
    {
        const char* name;
        juce::String key;
        juce::String value;
        juce::String problem;
        bool savedBefore; ///< whether the file holds a value of the key already
    };
    // A value of maxBytes characters is too big on its own. maxBytes minus 400 is too big only
    // together with the rest of the file, so that case uses the first key.
    const Case cases[] = {
        { "a value over 1 MB", plainKey, juce::String::repeatedString ("x", SafeXml::maxBytes),
          SafeXml::Describe (SafeXml::Problem::tooBig), true },
        // The first key of the file: what follows it was saved before and stays.
        { "a value that is over 1 MB only with the other values", firstKey,
          juce::String::repeatedString ("x", SafeXml::maxBytes - 400), SafeXml::Describe (SafeXml::Problem::tooBig),
          true },
        // A file name holding the bytes ED A0 80, written as a character reference that
        // names no character.
        { "a lone surrogate, under a key the file does not hold yet", plainKey,
          "/home/bad" + juce::String::charToString ((juce::juce_wchar) 0xD800) + ".midimap",
          SafeXml::Describe (SafeXml::Problem::notXml), false },
        { "text with < and & that is no document, under a key kept as XML", xmlKey, "a<b & c",
          "It holds a value that cannot be read safely.", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WriteProgramsFile ("No");
        juce::String savedValue;
        std::vector<Work::SettingsFile::LeftOut> told;

        {
            MainSettings settings (folder);
            auto* userSettings = settings.GetUserSettings();

            // A case that needs an earlier value first plants "/home/a" and saves it, so the file
            // holds a value to keep.
            if (c.savedBefore && !userSettings->containsKey (c.key))
            {
                userSettings->setValue (c.key, "/home/a");
                ASSERT_TRUE (userSettings->SaveIfNeeded());
            }

            // What the file holds for the key before the bad value goes in; the reread below must
            // find exactly this.
            savedValue = userSettings->getValue (c.key);
            userSettings->onValuesLeftOut = [&told] (const std::vector<Work::SettingsFile::LeftOut>& leftOut)
            { told.insert (told.end(), leftOut.begin(), leftOut.end()); };

            userSettings->setValue (c.key, c.value);
            userSettings->setValue (KeyOf (settings, MainSettings::inputThru), "Yes");
            // Leaving a value out is not a failed save: SaveIfNeeded returns true, nothing stays
            // pending, and no save problem is set.
            EXPECT_TRUE (userSettings->SaveIfNeeded());

            EXPECT_FALSE (userSettings->NeedsSaving());
            EXPECT_EQ (userSettings->GetSaveProblem(), juce::String());
            ASSERT_EQ (told.size(), 1u);
            EXPECT_EQ (told[0].key, c.key);
            EXPECT_EQ (told[0].problem, notWritten + c.problem);
            // lastSavedKept tells whether the file still holds an earlier value for the key.
            EXPECT_EQ (told[0].lastSavedKept, c.savedBefore);

            // The same value never stops a later save, nor is it told again; the program
            // goes on using it.
            userSettings->setValue ("take", 2);
            EXPECT_TRUE (userSettings->SaveIfNeeded());
            EXPECT_EQ (told.size(), 1u);
            EXPECT_EQ (userSettings->getValue (c.key), c.value);
        }

        MainSettings reread (folder);
        EXPECT_EQ (reread.GetFileProblem(), juce::String());
        EXPECT_EQ (reread.GetKeptUnreadableFile(), juce::File());
        // Only one file remains: leaving a value out makes no kept copy or side file.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
        EXPECT_TRUE (reread.GetState (MainSettings::inputThru));
        EXPECT_EQ (reread.GetUserSettings()->getIntValue ("take"), 2);
        // The key is present again only where it was saved before, and it holds the old value.
        EXPECT_EQ (reread.GetUserSettings()->containsKey (c.key), c.savedBefore);
        EXPECT_EQ (reread.GetUserSettings()->getValue (c.key), savedValue);

        // A value the reader takes is written again.
        reread.GetUserSettings()->setValue (c.key, "/home/b");
        EXPECT_TRUE (reread.GetUserSettings()->SaveIfNeeded());
        EXPECT_EQ (MainSettings (folder).GetUserSettings()->getValue (c.key), "/home/b");
        // Removed so that the next case's WriteProgramsFile starts with no file.
        file.deleteFile();
    }
}

TEST_F (SettingsFileTest, EveryValueLeftOutIsToldOnceEachWithTheNameTheUserKnows)
{
    WriteProgramsFile();
    MainSettings settings (folder);
    auto* userSettings = settings.GetUserSettings();
    // One entry per callback, so the number of entries is the number of times the user was told.
    std::vector<std::vector<Work::SettingsFile::LeftOut>> told;
    userSettings->onValuesLeftOut = [&told] (const std::vector<Work::SettingsFile::LeftOut>& leftOut)
    { told.push_back (leftOut); };
    const auto surrogate = juce::String::charToString ((juce::juce_wchar) 0xD800);
    const auto lastFileKey = MidiCommands::Texts::LastFileKey();
    const auto inputThruKey = KeyOf (settings, MainSettings::inputThru);

    // Two in one save: one told, with both.
    userSettings->setValue (lastFileKey, "/a" + surrogate);
    userSettings->setValue ("made-up", "b" + surrogate);
    EXPECT_TRUE (userSettings->SaveIfNeeded());
    ASSERT_EQ (told.size(), 1u);
    ASSERT_EQ (told[0].size(), 2u);

    // A name that holds characters the file cannot keep is said to be just that, with
    // what to do about it; never that a document is not well-formed.
    EXPECT_EQ (told[0][0].cause, Work::SettingsFile::LeftOut::characters);
    const auto message = GetValuesLeftOutMessage (settings, told[0]);
    EXPECT_TRUE (message.contains ("The last MIDI bindings file: The file's name holds characters that the settings "
                                   "file cannot keep. The import or export itself worked; to have the file "
                                   "remembered for the next one, rename it and import it again. The file holds no "
                                   "value for it."))
        << message;
    EXPECT_TRUE (message.contains ("\"made-up\": It holds characters that the settings file cannot keep.")) << message;
    EXPECT_FALSE (message.contains ("well-formed")) << message;
    // The message ends with the file's path, so the user can find the file.
    EXPECT_TRUE (message.endsWith (userSettings->GetFile().getFullPathName())) << message;
    EXPECT_TRUE (GetValuesLeftOutLine (settings, told[0]).contains (userSettings->GetFile().getFullPathName()));

    // A new value that cannot be kept is told, alone: the values told of before stay
    // unwritten without a word.
    userSettings->setValue (inputThruKey, "Yes" + surrogate);
    EXPECT_TRUE (userSettings->SaveIfNeeded());
    ASSERT_EQ (told.size(), 2u);
    ASSERT_EQ (told[1].size(), 1u);
    EXPECT_EQ (told[1][0].key, inputThruKey);
    // The file still holds the "Yes" that WriteProgramsFile wrote, so the key's last saved value
    // is kept.
    EXPECT_TRUE (told[1][0].lastSavedKept);
    EXPECT_TRUE (GetValuesLeftOutMessage (settings, told[1])
                     .startsWith (settings.GetBoolItem (MainSettings::inputThru)->GetLabel() + ": "));

    // A new bad text under a key already told of is told again, alone; the other unkept values in
    // memory are not.
    userSettings->setValue (lastFileKey, "/c" + surrogate);
    userSettings->setValue ("take", 1);
    EXPECT_TRUE (userSettings->SaveIfNeeded());
    ASSERT_EQ (told.size(), 3u);
    EXPECT_EQ (told[2].size(), 1u);
    EXPECT_EQ (told[2][0].key, lastFileKey);
    // "take" is written in the same save that leaves the bad value out, and inputThru still reads
    // the file's "Yes".
    EXPECT_EQ (MainSettings (folder).GetUserSettings()->getIntValue ("take"), 1);
    EXPECT_TRUE (MainSettings (folder).GetState (MainSettings::inputThru));

    // Once a good value of the setting is saved, the same value that cannot be kept is
    // told again when it comes back; one of another setting that stays is not.
    userSettings->setValue (lastFileKey, "/d.midimap");
    EXPECT_TRUE (userSettings->SaveIfNeeded());
    EXPECT_EQ (told.size(), 3u);
    userSettings->setValue (lastFileKey, "/c" + surrogate);
    EXPECT_TRUE (userSettings->SaveIfNeeded());
    ASSERT_EQ (told.size(), 4u);
    ASSERT_EQ (told[3].size(), 1u);
    EXPECT_EQ (told[3][0].key, lastFileKey);
    EXPECT_TRUE (told[3][0].lastSavedKept);
    // The file keeps the last good value, while the bad text stays only in memory.
    EXPECT_EQ (MainSettings (folder).GetUserSettings()->getValue (lastFileKey), "/d.midimap");
}

TEST_F (SettingsFileTest, ASaveThatLeavesAValueOutCostsAboutWhatAPlainSaveCosts)
{
    // Each value is checked alone: a save that leaves one out reads every value about
    // once, where checking the document again for each value grows with their square.
    const auto surrogate = juce::String::charToString ((juce::juce_wchar) 0xD800);
    const auto elapsedMs = [] (const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    };

    struct Case
    {
        const char* name;
        int keys;
        int bigValueBytes; ///< of a value set first; 0 for none
    };
    const Case cases[] = {
        { "2,000 keys", 2000, 0 },
        { "an 800 KB value first, and 20 keys", 20, 800 * 1000 },
    };
    WriteProgramsFile();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        file.deleteFile();
        // A SettingsFile used on its own, without MainSettings, on a file deleted just before.
        Work::SettingsFile userSettings (file.getFullPathName(), true, 0);
        int toldValues = 0;
        userSettings.onValuesLeftOut = [&toldValues] (const std::vector<Work::SettingsFile::LeftOut>& leftOut)
        { toldValues += (int) leftOut.size(); };

        // The 800 KB value makes the document big while the keys stay few, the other shape of cost
        // besides many keys.
        if (c.bigValueBytes > 0)
            userSettings.setValue ("big", juce::String::repeatedString ("x", c.bigValueBytes));
        for (int i = 0; i < c.keys; ++i)
            userSettings.setValue ("key-" + juce::String (i), "/home/user/take " + juce::String (i) + ".midimap");

        // The best of a few plain saves, against the best of a few that leave a value out.
        double plainMs = 1e9, leavingOutMs = 1e9;

        // Each round changes key-1, so every Save has a change to write. The best of three rounds
        // sets the baseline.
        for (int round = 0; round < 3; ++round)
        {
            userSettings.setValue ("key-1", "plain " + juce::String (round));
            plainMs = std::min (plainMs, elapsedMs ([&] { EXPECT_TRUE (userSettings.Save()); }));
        }

        for (int round = 0; round < 3; ++round)
        {
            // A different bad text each round, so each is a new value and is told once: three
            // times in all.
            userSettings.setValue ("key-1", "/a" + surrogate + juce::String (round));
            leavingOutMs = std::min (leavingOutMs, elapsedMs ([&] { EXPECT_TRUE (userSettings.Save()); }));
        }

        EXPECT_EQ (toldValues, 3);
        // A save that checked the document once per value would take hundreds of
        // times as long; the margin is for a loaded machine and the sanitizers.
        EXPECT_LT (leavingOutMs, 10 * plainMs + 200) << "a plain save took " << plainMs << " ms";
        // The left-out texts never reached the file, so key-1 reads the last plain value, from
        // round 2.
        EXPECT_EQ (MainSettings (folder).GetUserSettings()->getValue ("key-1"), "plain 2");
    }
}

TEST_F (SettingsFileTest, LinksAreFollowedAsTheSystemFollowsThemAndTheTargetKeepsItsMode)
{
    WriteProgramsFile ("No");
    const auto programs = file.loadFileAsString();
    // Creates the link's parent folder first. It returns false when symlink fails, so the case's
    // assert catches it.
    const auto link = [] (const juce::File& at, const juce::String& target)
    {
        at.getParentDirectory().createDirectory();
        return ::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
    };
    // Builds settings/Tornavel.settings to ../hop-1, each hop-i to hop-(i+1), and the last hop to
    // real.settings: links in all. For 17, hops 1 to 16 sit between; with one link, it points
    // straight at ../real.settings.
    const auto chain = [&link] (const juce::File& base, int links)
    {
        // Starts from the settings folder; && stops making links after the first one that fails.
        bool made = base.getChildFile ("settings").createDirectory().wasOk();
        for (int i = 0; i < links; ++i)
            made = made && link (i == 0 ? base.getChildFile ("settings/Tornavel.settings")
                                        : base.getChildFile ("hop-" + juce::String (i)),
                                 i == 0           ? juce::String (links == 1 ? "../real.settings" : "../hop-1")
                                 : i == links - 1 ? juce::String ("real.settings")
                                                  : "hop-" + juce::String (i + 1));
        return made;
    };

    struct Case
    {
        const char* shape;
        const char* settingsFolder; ///< relative to the case's own folder
        const char* target;
        mode_t mode;
        std::function<bool (const juce::File& base)> make;
    };
    const Case cases[] = {
        // As a dotfile manager links them: ".." counts from where the link really is.
        { "a linked parent folder and a target with ..", ".config/Tornavel", "dotfiles/store/Tornavel.settings", 0600,
          [&link] (const juce::File& base)
          {
              // .config points at dotfiles/config, and the inner link's "../.." counts from
              // dotfiles/config/Tornavel, where the link really is, reaching dotfiles/store.
              // Counted from the path text .config/Tornavel, it would reach store directly under
              // base instead.
              return link (base.getChildFile (".config"), "dotfiles/config") &&
                     link (base.getChildFile ("dotfiles/config/Tornavel/Tornavel.settings"),
                           "../../store/Tornavel.settings");
          } },
        { "17 links", "settings", "real.settings", 0640,
          [&chain] (const juce::File& base) { return chain (base, 17); } },
        { "40 links, the most the system follows", "settings", "real.settings", 0644,
          [&chain] (const juce::File& base) { return chain (base, 40); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        const auto base = folder.getChildFile ("case");
        base.deleteRecursively();
        const auto target = base.getChildFile (c.target);
        ASSERT_TRUE (c.make (base));
        // The target's folder is made after the links; for the first case that is dotfiles/store.
        ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (target.replaceWithText (programs));
        // Each case sets its own mode, so the check after the save shows that the save kept it.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);
        const auto name = base.getChildFile (c.settingsFolder).getChildFile (file.getFileName());
        ASSERT_EQ (name.loadFileAsString(), programs); // as the system reads it
        // A recursive listing that must be unchanged after the save: links are still links and
        // nothing was added.
        const auto before = base.findChildFiles (juce::File::findFilesAndDirectories, true);

        {
            MainSettings settings (name.getParentDirectory());
            EXPECT_EQ (settings.GetUserSettings()->GetFile(), target);
            EXPECT_EQ (settings.GetFileProblem(), juce::String());
            EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));
            settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
            GuiTest::DispatchMessages();
            settings.Save();
        }

        EXPECT_TRUE (name.isSymbolicLink());
        EXPECT_EQ (base.findChildFiles (juce::File::findFilesAndDirectories, true), before);
        struct stat info;
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        // Masking with 07777 drops the file-type bits and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ (info.st_mode & 07777, c.mode);
        EXPECT_TRUE (MainSettings (name.getParentDirectory()).GetState (MainSettings::inputThru));
    }
}

TEST_F (SettingsFileTest, PlainTextValuesComeBackAsTheyWereWithEverySettingKept)
{
    // Bindings files in folders that users name.
    const char* paths[] = {
        "/home/user/a<b&c/live.midimap",
        "/home/user/live a<b/live.midimap",
        "/home/user/rock & roll/live.midimap",
        "/home/user/x]]>y/live.midimap",
        "/home/user/\"quoted\" and 'single'/live.midimap",
        "/home/user/<take/>/live.midimap",
        "/home/user/&lt;&#60;/live.midimap",
        // Plain values that are well-formed XML themselves stay text.
        "<a/>",
        "<x y='1' />",
        "<a></a>",
    };

    for (auto* path : paths)
    {
        SCOPED_TRACE (path);
        // Each path starts from an empty folder.
        for (const auto& old : folder.findChildFiles (juce::File::findFiles, false))
            old.deleteFile();

        // The device's name too, in the device state, which is XML.
        juce::XmlElement setup ("DEVICESETUP");
        // The same path as an attribute of the device setup, which is stored as XML.
        setup.setAttribute ("audioOutputDeviceName", path);
        {
            MainSettings settings (folder);
            auto* userSettings = settings.GetUserSettings();
            userSettings->setValue (MidiCommands::Texts::LastFileKey(), juce::String (path));
            userSettings->setValue (AudioDevice::GetDeviceStateKey(), &setup);
            settings.GetBoolItem (MainSettings::inputThru)->GetValue() = "Yes";
            GuiTest::DispatchMessages();
            settings.Save();
        }

        MainSettings reread (folder);
        EXPECT_EQ (reread.GetFileProblem(), juce::String());
        EXPECT_EQ (reread.GetKeptUnreadableFile(), juce::File());
        EXPECT_TRUE (reread.GetState (MainSettings::inputThru));
        // The path comes back as the same string, with no character lost and no entity text
        // resolved.
        EXPECT_EQ (reread.GetUserSettings()->getValue (MidiCommands::Texts::LastFileKey()), juce::String (path));
        const auto state = reread.GetUserSettings()->getXmlValue (AudioDevice::GetDeviceStateKey());
        ASSERT_NE (state, nullptr);
        // With false, isEquivalentTo also takes the order of attributes into account.
        EXPECT_TRUE (state->isEquivalentTo (&setup, false));
    }
}

TEST_F (SettingsFileTest, ASaveThatFailsIsToldOnceUntilASaveWorksAndTheChangeWaitsForIt)
{
    WriteProgramsFile();
    const auto before = file.loadFileAsString();
    // 0500 takes write permission away from the folder and 0700 gives it back; the lambda returns
    // whether chmod worked.
    const auto lockFolder = [this] (bool locked)
    { return ::chmod (folder.getFullPathName().toRawUTF8(), locked ? 0500 : 0700) == 0; };

    Work::SettingsFile userSettings (file.getFullPathName(), true, 0);
    juce::StringArray told;
    userSettings.onSaveFailed = [&told] (const juce::String& problem) { told.add (problem); };
    // The expected save problem: the system's text for EACCES followed by a full stop.
    const auto denied = juce::String (std::strerror (EACCES)) + ".";

    {
        // Also for root: the permissions are what they say.
        Testing::ScopedNoReadOverride noOverride;
        ASSERT_TRUE (lockFolder (true));

        userSettings.setValue ("take", 1);
        EXPECT_FALSE (userSettings.SaveIfNeeded());
        userSettings.setValue ("take", 2);
        EXPECT_FALSE (userSettings.SaveIfNeeded());
        // Two failed saves in a row are told only once.
        EXPECT_EQ (told, juce::StringArray (denied));
        EXPECT_EQ (userSettings.GetSaveProblem(), denied);
        EXPECT_TRUE (userSettings.NeedsSaving());
        // The file keeps its old text, and the change stays pending.
        EXPECT_EQ (file.loadFileAsString(), before);

        ASSERT_TRUE (lockFolder (false));
        // A save that works clears the problem and writes the latest value, 2.
        EXPECT_TRUE (userSettings.SaveIfNeeded());
        EXPECT_EQ (userSettings.GetSaveProblem(), juce::String());
        EXPECT_EQ (MainSettings (folder).GetUserSettings()->getIntValue ("take"), 2);

        ASSERT_TRUE (lockFolder (true));
        userSettings.setValue ("take", 3);
        EXPECT_FALSE (userSettings.SaveIfNeeded());
        // A failure after a save that worked is told again.
        EXPECT_EQ (told.size(), 2);
        ASSERT_TRUE (lockFolder (false));
    }

    // A file where the settings folder was: a failure also for root.
    Work::SettingsFile elsewhere (folder.getChildFile ("blocker/Tornavel.settings").getFullPathName(), true, 0);
    // A plain file named blocker where the settings folder should be, so saving inside it gives
    // ENOTDIR whatever the permissions are.
    ASSERT_TRUE (folder.getChildFile ("blocker").replaceWithText ("not a folder"));
    // Shares the same callback, so the third told entry comes from the second SettingsFile.
    elsewhere.onSaveFailed = userSettings.onSaveFailed;
    elsewhere.setValue ("take", 4);
    EXPECT_FALSE (elsewhere.SaveIfNeeded());
    EXPECT_EQ (told.size(), 3);
    EXPECT_EQ (told[2], juce::String (std::strerror (ENOTDIR)) + ".");
}

TEST_F (SettingsFileTest, AReadableFileIsNotKeptAndTheWriteCheckLeavesItAsItIs)
{
    // A value of the wrong type still falls back to the item's default.
    const auto full = WriteProgramsFile ("perhaps");

    MainSettings settings (folder);
    EXPECT_EQ (settings.GetKeptUnreadableFile(), juce::File());
    // "perhaps" is no choice, so inputThru reads its default, off.
    EXPECT_FALSE (settings.GetState (MainSettings::inputThru));
    EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));

    juce::MemoryBlock after;
    file.loadFileAsData (after);
    // The write check leaves the bytes exactly as the program wrote them.
    EXPECT_TRUE (after == full);
    // No kept copy or other file remains beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // XML values survive the load: the bindings and the device setup both parse back.
    auto bindings = settings.GetUserSettings()->getXmlValue (MidiCommands::Texts::AssociationsKey());
    ASSERT_NE (bindings, nullptr);
    EXPECT_EQ (bindings->getChildElement (0)->getIntAttribute ("key"), 0x903c00);
    EXPECT_NE (settings.GetUserSettings()->getXmlValue (AudioDevice::GetDeviceStateKey()), nullptr);
}

TEST (ChoiceSettingItemTest, DuplicateChoicesAreNotAddedAndANewDefaultPointsAtTheNextChoice)
{
    ChoiceSettingItem item ("key", "label");
    item.AddChoice ("One");
    // Differs from "One" only in case, so it is not added; "Two" then becomes index 1.
    item.AddChoice ("one");
    item.AddChoice ("Two", true);
    EXPECT_EQ (item.GetChoices().size(), 2);
    EXPECT_EQ (item.GetDefaultIndex(), 1);

    // Loading from nullptr leaves the default selected, and the value holds its text.
    item.Load (nullptr);
    EXPECT_EQ (item.GetSelectedIndex(), 1);
    EXPECT_EQ (item.GetValue().toString(), "Two");
}
} // namespace
} // namespace Work
