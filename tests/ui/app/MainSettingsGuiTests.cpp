/*
 * Tests the main settings against a temporary folder, addressing items by number: bool items and
 * choice items, each saved as text under its own key. The tests cover defaults and save order on a
 * fresh start, and reading stored texts ignoring case with a fallback to defaults. They check how
 * a changed value reaches the engine settings and MIDI command globals after message dispatch, and
 * that it rebuilds content only while the options dialog is open. They also check that saving
 * leaves an unchanged file alone, that an unreadable file is kept aside byte for byte, and how
 * duplicate choices are handled.
 */
#include "ui/JuceGuiEnvironment.h"
#include "midi/MidiGuiManager.h"
#include "ui/app/MainSettings.h"
#include "engine/audio/AudioDevice.h"
#include "midi/MidiTexts.h"
#include "ui/app/TornavelApplication.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Work
{
namespace
{
class MainSettingsTest : public ::testing::Test
{
protected:
    // A fresh folder per test; TearDown removes it together with the settings file and any kept
    // copies.
    juce::File folder = GuiTest::MakeTempFolder ("tornavel-settings");

    void TearDown() override { folder.deleteRecursively(); }

    juce::File SettingsFile() const
    {
        // Returns an empty File when the folder holds no file or more than one, such as the
        // settings file beside a kept copy.
        auto files = folder.findChildFiles (juce::File::findFiles, false);
        return files.size() == 1 ? files[0] : juce::File();
    }

    juce::String KeyOf (MainSettings& settings, int item)
    {
        // Tries the item as a bool item first and otherwise as a choice item.
        if (auto* b = settings.GetBoolItem (item))
            return b->GetKey();
        return settings.GetChoiceItem (item)->GetKey();
    }

    /** Writes raw texts under the items' keys, as another session would have left them. */
    void WriteFile (std::initializer_list<std::pair<int, const char*>> entries)
    {
        // A settings object on the same folder supplies the keys; the raw texts replace its values
        // and are saved, and the object is gone before the test builds its own.
        MainSettings settings (folder);
        for (auto& [item, text] : entries)
            settings.GetUserSettings()->setValue (KeyOf (settings, item), juce::String (text));
        settings.GetUserSettings()->saveIfNeeded();
    }
};

TEST_F (MainSettingsTest, FreshStartTakesDefaultsAndFirstSaveWritesTheKeysInSaveOrder)
{
    MainSettings settings (folder);
    EXPECT_EQ (MainSettings::Instance, &settings);

    // Indexed by item number for items 1 to 9, so item 2 reads true; item 14 reads index 0, whose
    // false is its expected default.
    const bool boolDefaults[] = { false, true, true, false, false, false, false, false, false, false };
    for (int item : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 14 })
        EXPECT_EQ (settings.GetState (item), boolDefaults[item < 10 ? item : 0]) << "item " << item;

    // Choice defaults: items 10 to 12 start at index 0, item 13 at index 10 and item 15 at index
    // 1.
    EXPECT_EQ (settings.GetSelectedIndex (10), 0);
    EXPECT_EQ (settings.GetSelectedIndex (11), 0);
    EXPECT_EQ (settings.GetSelectedIndex (12), 0);
    EXPECT_EQ (settings.GetSelectedIndex (13), 10);
    EXPECT_EQ (settings.GetSelectedIndex (15), 1);

    EXPECT_EQ (settings.GetChoiceItem (11)->GetChoices().size(), 5);
    EXPECT_EQ (settings.GetChoiceItem (12)->GetChoices().size(), 21);
    EXPECT_EQ (settings.GetChoiceItem (13)->GetChoices().size(), 26);

    const auto& engine = settings.GetEngineSettings();
    // The engine words and MIDI globals follow the defaults: latency index 10 gives 10 ms, and the
    // repeat filter's index 0 gives -1.
    EXPECT_TRUE (engine.advanceCursorAfterRecording.load());
    EXPECT_TRUE (engine.moveCursorsAfterUndoRedo.load());
    EXPECT_FALSE (engine.inputThru.load());
    EXPECT_EQ (engine.latencyCompensationMs.load(), 10);
    EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), -1);
    EXPECT_TRUE (MidiCommands::ToggleControlChangeAsTrigger.load());

    // Save writes every key once, each as a child's name attribute, in the order of the list below
    // rather than by item number.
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

    // Each stored text is matched against the item's choices ignoring case: "75 MS" selects index
    // 8 and "THIRD" index 2, while the unknown "three" leaves item 13 at its default of 10.
    MainSettings settings (folder);
    EXPECT_TRUE (settings.GetState (5));
    EXPECT_FALSE (settings.GetState (1));
    EXPECT_TRUE (settings.GetState (3));
    EXPECT_EQ (settings.GetSelectedIndex (12), 8);
    EXPECT_EQ (settings.GetSelectedIndex (13), 10);
    EXPECT_TRUE (settings.GetState (14));
    EXPECT_EQ (settings.GetSelectedIndex (15), 2);

    // Item 5 drives inputThru and item 1 drives advanceCursorAfterRecording, so the loaded texts
    // reach the engine words as well.
    EXPECT_TRUE (settings.GetEngineSettings().inputThru.load());
    EXPECT_FALSE (settings.GetEngineSettings().advanceCursorAfterRecording.load());
    EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), 75);

    // Written back as the choice texts themselves.
    settings.Save();
    auto* file = settings.GetUserSettings();
    // The unknown "perhaps" comes back as the off choice, and item 13 as its default "10 ms".
    EXPECT_EQ (file->getValue (KeyOf (settings, 1)), settings.GetBoolItem (1)->GetChoices()[0]);
    EXPECT_EQ (file->getValue (KeyOf (settings, 15)), settings.GetChoiceItem (15)->GetChoices()[2]);
    EXPECT_EQ (file->getValue (KeyOf (settings, 14)), settings.GetBoolItem (14)->GetChoices()[1]);
    EXPECT_EQ (file->getValue (KeyOf (settings, 13)), "10 ms");
}

TEST_F (MainSettingsTest, ChangedValuesReachTheOtherThreadsWordsAndRebuildOnlyWhileTheDialogIsOpen)
{
    MainSettings settings (folder);
    GuiTest::DispatchMessages(); // the first notifications of the load

    // The rebuilder is set only after the load's notifications were delivered, so only the changes
    // below are counted.
    int rebuilds = 0;
    settings.SetContentRebuilder ([&] { ++rebuilds; });

    struct Case
    {
        int item;
        int index;
        int64_t repeatFilterMs;
    };
    // Each index of item 12 maps to a repeat filter in ms: 0 gives -1, 4 gives 20, 5 gives 30, 8
    // gives 75, 10 gives 150 and 20 gives 1000.
    for (auto c : { Case { 12, 0, -1 }, Case { 12, 8, 75 }, Case { 12, 20, 1000 }, Case { 12, 4, 20 },
                    Case { 12, 5, 30 }, Case { 12, 10, 150 } })
    {
        auto* item = settings.GetChoiceItem (c.item);
        item->GetValue() = item->GetChoices()[c.index];
        // Messages are dispatched before checking, as the new value arrives as a notification.
        GuiTest::DispatchMessages();
        EXPECT_EQ (item->GetSelectedIndex(), c.index);
        EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), c.repeatFilterMs) << "index " << c.index;
    }
    // With the options dialog closed, none of these changes rebuilt the content.
    EXPECT_EQ (rebuilds, 0);

    settings.SetOptionsDialogOpen (true);

    // The raw text "3 MS" below still selects index 3 ignoring case, giving 3 ms and one rebuild.
    auto* latency = settings.GetChoiceItem (13);
    latency->GetValue() = "3 MS";
    GuiTest::DispatchMessages();
    EXPECT_EQ (latency->GetSelectedIndex(), 3);
    EXPECT_EQ (settings.GetEngineSettings().latencyCompensationMs.load(), 3);
    EXPECT_EQ (rebuilds, 1);

    auto* toggles = settings.GetBoolItem (9);
    // Turning item 9 on turns the control-change trigger global off; the two are inverted.
    toggles->GetValue() = toggles->GetChoices()[1];
    GuiTest::DispatchMessages();
    EXPECT_TRUE (settings.GetState (9));
    EXPECT_FALSE (MidiCommands::ToggleControlChangeAsTrigger.load());
    EXPECT_EQ (rebuilds, 2);

    auto* division = settings.GetChoiceItem (11);
    // Two changes delivered in one dispatch give two rebuilds, from 2 to 4; division index 4 sets
    // loopDivision to 4.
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

    settings.SetOptionsDialogOpen (false);
    // With the dialog closed the global still follows the item back, and five rebuilds are counted
    // in all.
    toggles->GetValue() = toggles->GetChoices()[0];
    GuiTest::DispatchMessages();
    EXPECT_EQ (rebuilds, 5);
    EXPECT_TRUE (MidiCommands::ToggleControlChangeAsTrigger.load());
}

TEST_F (MainSettingsTest, SaveChangesTheFileOnlyWhereATextDiffers)
{
    // Item 2, on by default, is stored as "no", then loaded and saved once so the file holds the
    // program's own form.
    WriteFile ({ { 2, "no" } });
    {
        MainSettings settings (folder);
        settings.Save();
    }
    const auto first = SettingsFile().loadFileAsString();

    // A second load and save with nothing changed leaves the file text identical.
    MainSettings settings (folder);
    EXPECT_FALSE (settings.GetState (2));
    settings.Save();
    EXPECT_EQ (SettingsFile().loadFileAsString(), first);

    // A changed item is saved, and a fresh settings object reads it back.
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
    // The settings file's path, set by WriteProgramsFile.
    juce::File file;

    /** A file as the program writes it: the items, then the device setup, then the
        MIDI bindings. Leaves file naming it. */
    juce::MemoryBlock WriteProgramsFile (const char* inputThruText = "Yes")
    {
        {
            // Items are written first through Save, then the inputThru text, device setup and
            // bindings are added under their keys. The scope ends the settings object before the
            // bytes are read.
            MainSettings settings (folder);
            auto* userSettings = settings.GetUserSettings();
            file = userSettings->getFile();
            settings.Save();
            userSettings->setValue (KeyOf (settings, 5), juce::String (inputThruText));

            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "ALSA");
            setup.setAttribute ("audioOutputDeviceName", "USB Audio; Front output / input");
            setup.setAttribute ("audioInputDeviceName", "USB Audio; Front output / input");
            userSettings->setValue (AudioDevice::GetDeviceStateKey(), &setup);

            juce::XmlElement bindings (MidiCommands::Texts::AssociationsKey());
            bindings.createNewChildElement ("binding")->setAttribute ("key", 0x903c00);
            userSettings->setValue (MidiCommands::Texts::AssociationsKey(), &bindings);
            userSettings->saveIfNeeded();
        }

        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    static juce::MemoryBlock Garbage (size_t size)
    {
        juce::MemoryBlock bytes (size);
        // A fixed seed gives the same garbage on every run.
        juce::Random random (14);
        random.fillBitsRandomly (bytes.getData(), size);
        return bytes;
    }

    // Copies the text without its terminating zero.
    static juce::MemoryBlock Text (const char* text) { return juce::MemoryBlock (text, strlen (text)); }
};

TEST_F (SettingsFileTest, AnUnreadableFileIsKeptByteForByteBeforeAnythingSavesAndDefaultsApply)
{
    const auto full = WriteProgramsFile();
    // Cutting at the first device name ends the file inside the device setup element.
    const auto cut = full.toString().indexOf ("USB Audio");
    ASSERT_GT (cut, 0);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "cut inside the device setup", juce::MemoryBlock (full.getData(), (size_t) cut) },
        { "garbage", Garbage (4096) },
        { "another root tag",
          Text ("<?xml version=\"1.0\"?>\n<SETTINGS><VALUE name=\"inputThru\" val=\"Yes\"/></SETTINGS>") },
        { "empty", {} },
        { "50 MB of garbage", Garbage (50u << 20) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Files from the previous case, including its kept copy, are removed so each case starts
        // with the settings file alone.
        for (const auto& old : folder.findChildFiles (juce::File::findFiles, false))
            old.deleteFile();

        // (The framework deletes a file that is replaced with no data.)
        ASSERT_TRUE (c.bytes.isEmpty() ? file.create().wasOk()
                                       : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        MainSettings settings (folder);
        // The unreadable file is moved aside in the same folder under its own name followed by
        // ".unreadable-" and more. The settings start from defaults, so even the inputThru Yes of
        // the other root tag is not read.
        const auto kept = settings.GetKeptUnreadableFile();
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_EQ (kept.getParentDirectory(), folder);
        EXPECT_TRUE (kept.getFileName().startsWith (file.getFileName() + ".unreadable-")) << kept.getFileName();
        EXPECT_FALSE (file.exists());
        EXPECT_FALSE (settings.GetState (MainSettings::inputThru));

        // The write check and the saves that follow make a new file beside the copy.
        EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));
        settings.Save();
        EXPECT_TRUE (file.existsAsFile());

        juce::MemoryBlock keptBytes;
        kept.loadFileAsData (keptBytes);
        // Compared as byte strings: an empty block has no data to hand to memcmp.
        const auto asBytes = [] (const juce::MemoryBlock& block)
        { return std::string (block.isEmpty() ? "" : (const char*) block.getData(), block.getSize()); };
        // The copy holds exactly the bytes written, for the empty and the 50 MB cases too.
        EXPECT_EQ (asBytes (keptBytes), asBytes (c.bytes));
    }
}

TEST_F (SettingsFileTest, AReadableFileIsNotKeptAndTheWriteCheckLeavesItAsItIs)
{
    // A value of the wrong type still falls back to the item's default.
    const auto full = WriteProgramsFile ("perhaps");

    // A readable file is not moved aside, and the wrong value "perhaps" for inputThru falls back
    // to off.
    MainSettings settings (folder);
    EXPECT_EQ (settings.GetKeptUnreadableFile(), juce::File());
    EXPECT_FALSE (settings.GetState (MainSettings::inputThru));
    EXPECT_TRUE (TestSettingsWriteAccess (settings.GetUserSettings()));

    // The write check leaves the bytes unchanged and adds no file to the folder.
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_TRUE (after == full);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // The entries the items do not own, the bindings and the device setup, are still readable.
    auto bindings = settings.GetUserSettings()->getXmlValue (MidiCommands::Texts::AssociationsKey());
    ASSERT_NE (bindings, nullptr);
    EXPECT_EQ (bindings->getChildElement (0)->getIntAttribute ("key"), 0x903c00);
    EXPECT_NE (settings.GetUserSettings()->getXmlValue (AudioDevice::GetDeviceStateKey()), nullptr);
}

TEST (ChoiceSettingItemTest, DuplicateChoicesAreNotAddedAndANewDefaultPointsAtTheNextChoice)
{
    // "one" matches "One" ignoring case and is not added, so "Two", marked default, lands at index
    // 1.
    ChoiceSettingItem item ("key", "label");
    item.AddChoice ("One");
    item.AddChoice ("one");
    item.AddChoice ("Two", true);
    EXPECT_EQ (item.GetChoices().size(), 2);
    EXPECT_EQ (item.GetDefaultIndex(), 1);

    // Loading with no stored settings selects the default, index 1, whose value text is "Two".
    item.Load (nullptr);
    EXPECT_EQ (item.GetSelectedIndex(), 1);
    EXPECT_EQ (item.GetValue().toString(), "Two");
}
} // namespace
} // namespace Work
