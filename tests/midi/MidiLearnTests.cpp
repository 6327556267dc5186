/*
 * Tests how the MIDI manager learns bindings for command, control-change and toggle listeners:
 * which assignments conflict, which keys are refused, and how each saved change is mirrored into
 * the associations XML held in the fixture's settings and reloaded by a fresh manager. The Learn
 * fixture registers a fixed set of recording listeners, so each test starts with all of them known
 * and unbound. Tests that rebuild the manager with MakeManager must register again the listeners
 * they query. Conflict builds the exact refusal expected when another listener holds a key, and
 * StoredValue reads back what the settings hold for one listener's child.
 */
#include "core/SafeXml.h"
#include "midi/MidiManagerFixture.h"
#include "midi/MidiTexts.h"

using namespace Work::MidiCommands;
using namespace Work::MidiCommands::Testing;

namespace
{
class Learn : public ManagerFixture
{
protected:
    // Registration happens in the constructor so every test sees all nine listeners; the manager
    // itself is already built by the base fixture before this body runs.
    Learn()
    {
        for (auto* c : { &a, &b, &s1, &s2 })
            manager->RegisterCommandListener (c);

        for (auto* v : { &slider, &lonelySlider })
            manager->RegisterControlChangeListener (v);

        for (auto* t : { &toggle, &followingToggle, &sharedToggle })
            manager->RegisterToggleListener (t);
    }

    // Expected refusal when a key belongs to the listener called name: the conflict prefix, then
    // the name, then the suffix, so Conflict ("A") names listener A.
    static juce::String Conflict (const juce::String& name)
    {
        return Texts::ConflictPrefix() + name + Texts::ConflictSuffix();
    }

    juce::String StoredValue (const juce::String& tag) const
    {
        const auto xml = Work::SafeXml::Parse (settings.getValue (Texts::AssociationsKey()));
        return xml != nullptr ? AssociationsXml::GetChildValue (*xml, tag) : juce::String ("<none>");
    }

    // The second argument marks shareability: s1 and s2 are shareable commands, while a and b are
    // not.
    RecordingCommandListener a { "A" }, b { "B" }, s1 { "S1", true }, s2 { "S2", true };
    // slider is shareable and lonelySlider is not, which decides whether a second control-change
    // listener may join a key.
    RecordingSlider slider { "V", true }, lonelySlider { "W", false };
    // followingToggle also follows values; the ConflictTable test shows that its learnt
    // control-change key is stored with the value 0.
    RecordingToggleListener toggle { "T" }, followingToggle { "TS", true, true }, sharedToggle { "ST", true };
};

// Each step relies on the bindings made by the steps before it, so the order of the assertions
// matters.
TEST_F (Learn, ConflictTable)
{
    EXPECT_EQ (manager->TryAssignCommandKey (note60, &a), "");
    // Learning the same key twice for the same listener is reported as already bound rather than
    // silently accepted.
    EXPECT_EQ (manager->TryAssignCommandKey (note60, &a), Texts::AlreadyBound());
    // b is refused because a is not shareable; afterwards a keeps its single key and b has none.
    EXPECT_EQ (manager->TryAssignCommandKey (note60, &b), Conflict ("A"));
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note60 }));
    EXPECT_TRUE (manager->GetCommandKeys (&b).isEmpty());

    EXPECT_EQ (manager->TryAssignCommandKey (note62, &s1), ""); // both shareable
    EXPECT_EQ (manager->TryAssignCommandKey (note62, &s2), "");
    // Sharing needs both sides to be shareable: a is not, so it cannot join the key that S1 and S2
    // share, and the refusal names the first holder, S1.
    EXPECT_EQ (manager->TryAssignCommandKey (note62, &a), Conflict ("S1"));

    EXPECT_EQ (manager->TryAssignCommandKey (cc7v127, &a), "");
    // The fader's key is stored with its value cleared, as the check on cc7v0 below shows, so one
    // controller can drive both a button on one value and a fader.
    EXPECT_EQ (manager->TryAssignControlChangeKey (cc7v0 + 5, &slider), "");     // a fader beside a button
    EXPECT_EQ (manager->TryAssignCommandKey (cc7v0, &a), Texts::AlreadyBound()); // other value, same controller
    EXPECT_EQ (manager->GetControlChangeKeys (&slider), (juce::Array<int> { cc7v0 }));

    EXPECT_EQ (manager->TryAssignToggleKey (note64, &toggle), "");
    // Commands and toggles conflict on the same key; toggle is not shareable, so a is refused with
    // toggle's name.
    EXPECT_EQ (manager->TryAssignCommandKey (note64, &a), Conflict ("T"));

    EXPECT_EQ (manager->TryAssignToggleKey (cc20v100, &followingToggle), "");
    EXPECT_EQ (manager->GetToggleKeys (&followingToggle), (juce::Array<int> { cc20v0 }));
    EXPECT_EQ (manager->TryAssignControlChangeKey (cc20v100, &slider), "");                   // both shareable
    // The refusal names the slider V, not followingToggle, even though that toggle also holds
    // controller 20.
    EXPECT_EQ (manager->TryAssignControlChangeKey (cc20v100, &lonelySlider), Conflict ("V")); // own kind first
    // cc7v127 is held by command A and by slider V; the refusal names V, and toggle keeps only its
    // note64 key.
    EXPECT_EQ (manager->TryAssignToggleKey (cc7v127, &toggle), Conflict ("V"));
    EXPECT_EQ (manager->GetToggleKeys (&toggle), (juce::Array<int> { note64 }));
}

// Each case learns note60 for one command and one toggle, in either order. Both end up bound only
// when both are shareable; otherwise the second is refused with the name of the first.
TEST_F (Learn, CommandsAndTogglesCheckEachOtherInBothOrders)
{
    struct Case
    {
        bool commandFirst;
        CommandListener* command;
        ToggleListener* toggleListener;
        const char* firstName; ///< the conflict names the listener that learnt first
        bool bothBound;
    };

    const Case cases[] = {
        { true, &a, &toggle, "A", false },        { false, &a, &toggle, "T", false },
        { true, &s1, &toggle, "S1", false },      { false, &s1, &toggle, "T", false },
        { true, &a, &sharedToggle, "A", false },  { false, &a, &sharedToggle, "ST", false },
        { true, &s1, &sharedToggle, "S1", true }, { false, &s1, &sharedToggle, "ST", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.firstName) + (c.commandFirst ? " command first" : " toggle first"));
        // Bindings left by the previous case are removed so each case starts with note60 free.
        for (auto* l : { &a, &s1 })
            manager->RemoveAllCommandAssociations (l, true);
        for (auto* l : { &toggle, &sharedToggle })
            manager->RemoveAllToggleAssociations (l, true);

        const auto learnCommand = [&] { return manager->TryAssignCommandKey (note60, c.command); };
        const auto learnToggle = [&] { return manager->TryAssignToggleKey (note60, c.toggleListener); };

        EXPECT_EQ (c.commandFirst ? learnCommand() : learnToggle(), "");
        EXPECT_EQ (c.commandFirst ? learnToggle() : learnCommand(), c.bothBound ? "" : Conflict (c.firstName));

        // Example: command first with a and toggle, not both bound, gives commandBound true and
        // toggleBound false, so a has one key and toggle has none.
        const bool commandBound = c.commandFirst || c.bothBound;
        const bool toggleBound = !c.commandFirst || c.bothBound;
        EXPECT_EQ (manager->GetCommandKeys (c.command).size(), commandBound ? 1 : 0);
        EXPECT_EQ (manager->GetToggleKeys (c.toggleListener).size(), toggleBound ? 1 : 0);
    }
}

// Every kind of assignment must refuse each of these keys and leave no binding behind. Only the
// message prefix is checked, and the key is streamed into any failure output.
TEST_F (Learn, KeysThatCannotBeBoundAreRefused)
{
    for (int key : { 0, 0x800000, -5, 0x01903C00 })
    {
        EXPECT_TRUE (manager->TryAssignCommandKey (key, &a).startsWith (Texts::InvalidKey())) << key;
        EXPECT_TRUE (manager->TryAssignControlChangeKey (key, &slider).startsWith (Texts::InvalidKey())) << key;
        EXPECT_TRUE (manager->TryAssignToggleKey (key, &toggle).startsWith (Texts::InvalidKey())) << key;
    }

    EXPECT_TRUE (manager->GetCommandKeys (&a).isEmpty());
    EXPECT_TRUE (manager->GetControlChangeKeys (&slider).isEmpty());
    EXPECT_TRUE (manager->GetToggleKeys (&toggle).isEmpty());
}

// An empty manager already offers a root element named after the settings key. A listener's child
// appears with its first key, and its value lists the keys in learning order, separated by spaces,
// the same text that CommandKeysToString returns.
TEST_F (Learn, StoredTreeFollowsEverySavedChange)
{
    EXPECT_EQ (manager->GetAssociationsXml().getTagName(), Texts::AssociationsKey());

    EXPECT_EQ (manager->TryAssignCommandKey (note60, &a), "");
    EXPECT_EQ (manager->TryAssignCommandKey (cc7v127, &a), "");
    EXPECT_EQ (manager->GetAssociationsXml().getNumChildElements(), 1);
    // The two numbers are note60 and cc7v127 written in decimal, in the order they were learnt.
    EXPECT_EQ (StoredValue ("A"), "9452544 11536255");
    EXPECT_EQ (manager->CommandKeysToString (&a), "9452544 11536255");

    manager->RemoveCommandAssociation (note60, &a, true);
    EXPECT_EQ (StoredValue ("A"), "11536255");

    manager->RemoveCommandAssociation (note61, &a, true); // not bound: nothing
    EXPECT_EQ (StoredValue ("A"), "11536255");

    manager->RemoveCommandAssociation (cc7v127, &a, true);
    // Once the last key goes, the child is removed entirely, so the root has no children and
    // StoredValue yields an empty string.
    EXPECT_EQ (StoredValue ("A"), "");
    EXPECT_EQ (manager->GetAssociationsXml().getNumChildElements(), 0);
}

// Passing false as the last argument updates the in-memory tables only; the settings never receive
// the associations key.
TEST_F (Learn, AdditionsWithoutSavingChangeOnlyTheTables)
{
    manager->AddCommandAssociation (note60, &a, false);
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note60 }));
    EXPECT_FALSE (settings.containsKey (Texts::AssociationsKey()));
}

// A fresh manager on the same settings restores every kind of binding and keeps command keys in
// learning order. Listeners must be registered on it again before their keys can be read.
TEST_F (Learn, NewManagerLoadsTheSameBindingsInTheSameOrder)
{
    for (int key : { cc7v127, note60, pc5 })
        EXPECT_EQ (manager->TryAssignCommandKey (key, &a), "");

    EXPECT_EQ (manager->TryAssignControlChangeKey (cc20v100, &slider), "");
    EXPECT_EQ (manager->TryAssignToggleKey (cc20v100, &followingToggle), "");
    EXPECT_EQ (manager->TryAssignToggleKey (note64, &toggle), "");

    manager = MakeManager();
    manager->RegisterCommandListener (&a);
    manager->RegisterControlChangeListener (&slider);
    manager->RegisterToggleListener (&toggle);
    manager->RegisterToggleListener (&followingToggle);

    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { cc7v127, note60, pc5 }));
    // The slider learnt cc20v100 but comes back as cc20v0, stored with the value cleared like the
    // following toggle's key.
    EXPECT_EQ (manager->GetControlChangeKeys (&slider), (juce::Array<int> { cc20v0 }));
    EXPECT_EQ (manager->GetToggleKeys (&followingToggle), (juce::Array<int> { cc20v0 }));
    EXPECT_EQ (manager->GetToggleKeys (&toggle), (juce::Array<int> { note64 }));
}

// Removing all of a's keys with saving empties its child, while b's child still holds note64 in
// decimal.
TEST_F (Learn, RemoveAllClearsTheListenerAndItsChild)
{
    for (int key : { note60, note61, note62 })
        EXPECT_EQ (manager->TryAssignCommandKey (key, &a), "");
    EXPECT_EQ (manager->TryAssignCommandKey (note64, &b), "");

    manager->RemoveAllCommandAssociations (&a, true);

    EXPECT_TRUE (manager->GetCommandKeys (&a).isEmpty());
    EXPECT_EQ (StoredValue ("A"), "");
    EXPECT_EQ (StoredValue ("B"), "9453568");
}

// The ignore list is saved as space-separated decimal keys in the given order, not sorted. An
// empty list is written as an empty string rather than removing the key, and a fresh manager reads
// it back as empty.
TEST_F (Learn, IgnoreListSurvivesARestartInOrder)
{
    manager->SetIgnoreList ({ pc5, note60, cc7v0 });
    EXPECT_EQ (settings.getValue (Texts::IgnoreListKey()), "12584192 9452544 11536128");

    manager = MakeManager();
    EXPECT_EQ (manager->GetIgnoreList(), (juce::Array<int> { pc5, note60, cc7v0 }));

    manager->SetIgnoreList ({});
    EXPECT_EQ (settings.getValue (Texts::IgnoreListKey(), "<absent>"), "");
    manager = MakeManager();
    EXPECT_TRUE (manager->GetIgnoreList().isEmpty());
}

// Three stored values must each count as no bindings: a document whose entities expand into one
// another, one with an unclosed element, and plain text. After each, a has no keys and the manager
// still offers a root with the usual tag.
TEST_F (Learn, UnsafeOrBrokenStoredTreeCountsAsNone)
{
    const juce::String texts[] = {
        "<!DOCTYPE R [ <!ENTITY a \"xxxxxxxxxx\"> <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"> ]><R><A "
        "v=\"&b;\"/></R>",
        "<R><A v=\"9452544\"></R>",
        "not xml",
    };

    for (const auto& text : texts)
    {
        settings.setValue (Texts::AssociationsKey(), text);
        manager = MakeManager();
        manager->RegisterCommandListener (&a);

        EXPECT_TRUE (manager->GetCommandKeys (&a).isEmpty()) << text;
        EXPECT_EQ (manager->GetAssociationsXml().getTagName(), Texts::AssociationsKey());
    }
}
} // namespace
