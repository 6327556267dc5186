#include "ui/JuceGuiEnvironment.h"
#include "midi/MidiGuiManager.h"
#include "ui/app/MainSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace Work
{
namespace
{
class MainSettingsTest : public ::testing::Test
{
protected:
    juce::File folder = GuiTest::MakeTempFolder ("tornavel-settings");

    void TearDown() override { folder.deleteRecursively(); }

    juce::File SettingsFile() const
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false);
        return files.size() == 1 ? files[0] : juce::File();
    }

    juce::String KeyOf (MainSettings& settings, int item)
    {
        if (auto* b = settings.GetBoolItem (item))
            return b->GetKey();
        return settings.GetChoiceItem (item)->GetKey();
    }

    /** Writes raw texts under the items' keys, as another session would have left them. */
    void WriteFile (std::initializer_list<std::pair<int, const char*>> entries)
    {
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

    const bool boolDefaults[] = { false, true, true, false, false, false, false, false, false, false };
    for (int item : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 14 })
        EXPECT_EQ (settings.GetState (item), boolDefaults[item < 10 ? item : 0]) << "item " << item;

    EXPECT_EQ (settings.GetSelectedIndex (10), 0);
    EXPECT_EQ (settings.GetSelectedIndex (11), 0);
    EXPECT_EQ (settings.GetSelectedIndex (12), 0);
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
    EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), -1);
    EXPECT_TRUE (MidiCommands::ToggleControlChangeAsTrigger.load());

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

    MainSettings settings (folder);
    EXPECT_TRUE (settings.GetState (5));
    EXPECT_FALSE (settings.GetState (1));
    EXPECT_TRUE (settings.GetState (3));
    EXPECT_EQ (settings.GetSelectedIndex (12), 8);
    EXPECT_EQ (settings.GetSelectedIndex (13), 10);
    EXPECT_TRUE (settings.GetState (14));
    EXPECT_EQ (settings.GetSelectedIndex (15), 2);

    EXPECT_TRUE (settings.GetEngineSettings().inputThru.load());
    EXPECT_FALSE (settings.GetEngineSettings().advanceCursorAfterRecording.load());
    EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), 75);

    // Written back as the choice texts themselves.
    settings.Save();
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
    settings.SetContentRebuilder ([&] { ++rebuilds; });

    struct Case
    {
        int item;
        int index;
        int64_t repeatFilterMs;
    };
    for (auto c : { Case { 12, 0, -1 }, Case { 12, 8, 75 }, Case { 12, 20, 1000 }, Case { 12, 4, 20 },
                    Case { 12, 5, 30 }, Case { 12, 10, 150 } })
    {
        auto* item = settings.GetChoiceItem (c.item);
        item->GetValue() = item->GetChoices()[c.index];
        GuiTest::DispatchMessages();
        EXPECT_EQ (item->GetSelectedIndex(), c.index);
        EXPECT_EQ (MidiCommands::RepeatFilterMs.load(), c.repeatFilterMs) << "index " << c.index;
    }
    EXPECT_EQ (rebuilds, 0);

    settings.SetOptionsDialogOpen (true);

    auto* latency = settings.GetChoiceItem (13);
    latency->GetValue() = "3 MS";
    GuiTest::DispatchMessages();
    EXPECT_EQ (latency->GetSelectedIndex(), 3);
    EXPECT_EQ (settings.GetEngineSettings().latencyCompensationMs.load(), 3);
    EXPECT_EQ (rebuilds, 1);

    auto* toggles = settings.GetBoolItem (9);
    toggles->GetValue() = toggles->GetChoices()[1];
    GuiTest::DispatchMessages();
    EXPECT_TRUE (settings.GetState (9));
    EXPECT_FALSE (MidiCommands::ToggleControlChangeAsTrigger.load());
    EXPECT_EQ (rebuilds, 2);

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

    settings.SetOptionsDialogOpen (false);
    toggles->GetValue() = toggles->GetChoices()[0];
    GuiTest::DispatchMessages();
    EXPECT_EQ (rebuilds, 5);
    EXPECT_TRUE (MidiCommands::ToggleControlChangeAsTrigger.load());
}

TEST_F (MainSettingsTest, SaveChangesTheFileOnlyWhereATextDiffers)
{
    WriteFile ({ { 2, "no" } });
    {
        MainSettings settings (folder);
        settings.Save();
    }
    const auto first = SettingsFile().loadFileAsString();

    MainSettings settings (folder);
    EXPECT_FALSE (settings.GetState (2));
    settings.Save();
    EXPECT_EQ (SettingsFile().loadFileAsString(), first);

    settings.GetBoolItem (6)->GetValue() = settings.GetBoolItem (6)->GetChoices()[1];
    GuiTest::DispatchMessages();
    settings.Save();
    MainSettings reread (folder);
    EXPECT_TRUE (reread.GetState (6));
}

TEST (ChoiceSettingItemTest, DuplicateChoicesAreNotAddedAndANewDefaultPointsAtTheNextChoice)
{
    ChoiceSettingItem item ("key", "label");
    item.AddChoice ("One");
    item.AddChoice ("one");
    item.AddChoice ("Two", true);
    EXPECT_EQ (item.GetChoices().size(), 2);
    EXPECT_EQ (item.GetDefaultIndex(), 1);

    item.Load (nullptr);
    EXPECT_EQ (item.GetSelectedIndex(), 1);
    EXPECT_EQ (item.GetValue().toString(), "Two");
}
} // namespace
} // namespace Work
