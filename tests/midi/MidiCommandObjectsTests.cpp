/*
 * Exercises the command objects that queue presses from the GUI and from MIDI, run them from
 * PreAudioCallback and refresh the shown state from GuiTimerCallback. It also covers the name
 * mangling used for XML tags. Each press is queued with a time, and each audio block drains the
 * queues. The tests check queue capacity, MIDI-before-GUI order, discarding, refresh counting and
 * the mouse rules of learn mode. The allocator fixture counts live blocks, so a test can also
 * check that queue storage comes from it and is given back.
 */
#include "midi/MidiTestListeners.h"
#include "support/ScriptedDialogs.h"

using namespace Work::MidiCommands;
using namespace Work::MidiCommands::Testing;

namespace
{
using SimpleCommandTest = WithAllocator;
using ToggleCommandTest = WithAllocator;
using LearnClickTest = WithAllocator;

// Twenty GUI presses are queued before any block. The single expected execution at time 15 shows
// that only the first 15 are kept. One block drains them all into one execution carrying the last
// kept time, so the second PreAudioCallback finds nothing to run.
TEST_F (SimpleCommandTest, ManyPressesInOneBlockExecuteOnceWithTheLastQueuedTime)
{
    RecordingSimpleCommand command;

    for (int t = 1; t <= 20; ++t)
        command.TriggerFromGui (t);

    command.PreAudioCallback();
    command.PreAudioCallback();

    EXPECT_EQ (command.executions, (std::vector<int64_t> { 15 })); // 15 fit, 5 are lost
}

// Both sources queue within the same block, and only the MIDI time 90 is executed, never the GUI
// time 100.
TEST_F (SimpleCommandTest, MidiPressWinsOverMousePressInTheSameBlock)
{
    RecordingSimpleCommand command;
    command.TriggerFromGui (100);
    command.TriggerFromMidi (90);

    command.PreAudioCallback();

    EXPECT_EQ (command.executions, (std::vector<int64_t> { 90 }));
}

// A timer tick with nothing executed must not refresh. After one executing block, two ticks give
// exactly one refresh, and HasExecuted reads false once that refresh has consumed it.
TEST_F (SimpleCommandTest, RefreshesOnceAfterEachExecutingBlock)
{
    RecordingSimpleCommand command;
    command.GuiTimerCallback (juce::Time (0), 0);
    EXPECT_EQ (command.refreshes, 0);

    command.TriggerFromMidi (5);
    command.PreAudioCallback();
    command.GuiTimerCallback (juce::Time (10), 10);
    command.GuiTimerCallback (juce::Time (20), 20);

    EXPECT_EQ (command.refreshes, 1);
    EXPECT_FALSE (command.HasExecuted());
}

// Two live objects hold four blocks from the fixture's allocator between them, and leaving the
// scope must bring the count back to zero.
TEST_F (SimpleCommandTest, RingsComeFromTheGlobalAllocatorAndAreReturned)
{
    {
        RecordingSimpleCommand command;
        RecordingToggleCommand toggle;
        EXPECT_EQ (allocator.GetLiveBlocks(), 4);
    }

    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
}

// One GUI toggle and three MIDI toggles each run in a block of their own. The MIDI times 1, 2 and
// 3 run before the GUI time 4, and the fifth block runs nothing.
TEST_F (ToggleCommandTest, OneEventPerBlockMidiFirst)
{
    RecordingToggleCommand toggle;
    toggle.ToggleFromGui (4);
    toggle.ToggleFromMidi (1);
    toggle.ToggleFromMidi (2);
    toggle.ToggleFromMidi (3);

    for (int block = 0; block < 5; ++block)
        toggle.PreAudioCallback();

    EXPECT_EQ (toggle.executions,
               (std::vector<std::pair<int32_t, int64_t>> { { 2, 1 }, { 2, 2 }, { 2, 3 }, { 2, 4 } }));
}

TEST_F (ToggleCommandTest, DiscardedPressesOfBothKindsNeverExecute)
{
    RecordingSimpleCommand command;
    RecordingToggleCommand toggle;

    for (int t = 1; t <= 3; ++t)
    {
        command.TriggerFromGui (t);
        command.TriggerFromMidi (t);
        toggle.ToggleFromGui (t);
        toggle.ToggleFromMidi (t);
    }

    // Discarding empties both the GUI and the MIDI queue of each object, so the eight blocks that
    // follow execute nothing.
    command.DiscardQueuedCommands();
    toggle.DiscardQueuedCommands();

    for (int block = 0; block < 8; ++block)
    {
        command.PreAudioCallback();
        toggle.PreAudioCallback();
    }

    EXPECT_TRUE (command.executions.empty());
    EXPECT_TRUE (toggle.executions.empty());

    // Later presses execute as always.
    command.TriggerFromGui (9);
    toggle.ToggleFromMidi (9);
    command.PreAudioCallback();
    toggle.PreAudioCallback();
    EXPECT_EQ (command.executions, (std::vector<int64_t> { 9 }));
    EXPECT_EQ (toggle.executions, (std::vector<std::pair<int32_t, int64_t>> { { 2, 9 } }));
}

TEST_F (ToggleCommandTest, ControlChangeValuesBecomeOnOrOff)
{
    RecordingToggleCommand toggle ("Mute", false, true);

    // Each value doubles as the time, so the recorded pairs read (state, value). 0 and 63 become
    // 0, while 64 and 127 become 1, so the threshold lies between 63 and 64.
    for (int value : { 0, 63, 64, 127 })
        toggle.ControlChangeFromMidi (value, value);

    // This GUI set is queued behind the four MIDI events, so it only runs in the fifth block.
    toggle.SetFromGui (ToggleCommand::on);

    for (int block = 0; block < 5; ++block)
        toggle.PreAudioCallback();

    ASSERT_EQ (toggle.executions.size(), 5u);
    EXPECT_EQ (toggle.executions[0], std::make_pair (0, (int64_t) 0));
    EXPECT_EQ (toggle.executions[1], std::make_pair (0, (int64_t) 63));
    EXPECT_EQ (toggle.executions[2], std::make_pair (1, (int64_t) 64));
    EXPECT_EQ (toggle.executions[3], std::make_pair (1, (int64_t) 127));
    EXPECT_EQ (toggle.executions[4].first, (int32_t) ToggleCommand::on);
}

TEST_F (ToggleCommandTest, RefreshesOnlyWhenTheStateChanged)
{
    RecordingToggleCommand toggle;
    toggle.GuiTimerCallback (juce::Time (0), 0);
    EXPECT_EQ (toggle.refreshes, 0);

    // Changing state between ticks makes the next tick refresh once and copy the state into
    // shownState. A following tick with the state unchanged adds no refresh.
    toggle.state = true;
    toggle.GuiTimerCallback (juce::Time (1), 1);
    toggle.GuiTimerCallback (juce::Time (2), 2);
    EXPECT_EQ (toggle.refreshes, 1);
    EXPECT_TRUE (toggle.shownState);

    toggle.state = false;
    toggle.GuiTimerCallback (juce::Time (3), 3);
    EXPECT_EQ (toggle.refreshes, 2);
}

TEST_F (LearnClickTest, DecisionTable)
{
    struct Case
    {
        bool right, command, learnMode;
        bool fires, requests, notice;
    };

    // A plain click fires whether or not learn mode is on. A right click or a command click asks
    // for learn in learn mode and shows a notice outside it. The notice count of 2 is one dialog
    // message for each of the two objects.
    const Case cases[] = {
        { false, false, false, true, false, false }, { false, false, true, true, false, false },
        { true, false, true, false, true, false },   { false, true, true, false, true, false },
        { true, false, false, false, false, true },  { false, true, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        Work::Testing::ScriptedDialogs dialogs;
        RecordingSimpleCommand command;
        RecordingToggleCommand toggle;
        // Each row gets a fresh command and toggle so that no queued press or request leaks into
        // the next row.
        command.learnModeEnabled = toggle.learnModeEnabled = c.learnMode;

        command.HandleMouseDown (c.right, c.command);
        toggle.HandleMouseDown (c.right, c.command);
        // The blocks run so that a click that fired shows up in executions.
        command.PreAudioCallback();
        toggle.PreAudioCallback();

        const auto where = testing::Message()
                           << "right " << c.right << " command " << c.command << " learn " << c.learnMode;
        EXPECT_EQ (command.executions.size(), c.fires ? 1u : 0u) << where;
        EXPECT_EQ (toggle.executions.size(), c.fires ? 1u : 0u) << where;
        EXPECT_EQ (command.learnRequested, c.requests) << where;
        EXPECT_EQ (toggle.learnRequested, c.requests) << where;
        EXPECT_EQ (dialogs.messages.size(), c.notice ? 2 : 0) << where;
    }
}

//==============================================================================
bool SurvivesAsXmlTag (const juce::String& tag)
{
    // Writes the tag as a child element, prints the tree as text and parses it back. It returns
    // true only when the reparsed first child has the same tag name.
    juce::XmlElement root ("root");
    root.createNewChildElement (tag)->setAttribute ("v", "1");
    const auto reparsed = juce::parseXML (root.toString());
    return reparsed != nullptr && reparsed->getFirstChildElement() != nullptr &&
           reparsed->getFirstChildElement()->getTagName() == tag;
}

TEST (SerializationName, EveryNameIsAValidXmlTag)
{
    // Empty, blank, leading-digit, punctuation, markup, quote, tab and non-ASCII UTF-8 names must
    // each come out as a valid XML name that also survives a write and reparse.
    const char* awkward[] = { "",      " ",        "1st loop",          "Start/Stop", "Rock & Roll",
                              "<tag>", "a:b",      "Lautst\xc3\xa4rke", "-minus",     ".dot",
                              "x\"y",  "tab\there" };

    for (auto* name : awkward)
    {
        const auto tag = MidiGuiSerializationName::MakeSerializationName (juce::String::fromUTF8 (name));
        EXPECT_TRUE (juce::XmlElement::isValidXmlName (tag)) << name << " -> " << tag;
        EXPECT_TRUE (SurvivesAsXmlTag (tag)) << name << " -> " << tag;
    }
}

TEST (SerializationName, PlainNamesStayThemselves)
{
    // Names that are already valid tags come back unchanged, while a space becomes an underscore.
    for (auto* name : { "Undo", "Redo", "Mute_1", "Volume-2.0" })
        EXPECT_EQ (MidiGuiSerializationName::MakeSerializationName (name), name);

    EXPECT_EQ (MidiGuiSerializationName::MakeSerializationName ("Reset loops"), "Reset_loops");
}
} // namespace
