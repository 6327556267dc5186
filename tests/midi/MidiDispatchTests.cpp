/*
 * Drives the MIDI manager through the fixture. Listeners register, keys are bound to them, and
 * Send delivers messages with a time. This lets the tests check dispatch order, the repeat filter,
 * the ignore list, disabling, stored associations and the learn menus. The learn-menu tests script
 * the menu choice and a hook that runs while the menu is shown, so they can change the manager in
 * the middle of that modal step. Keys are the numbers checked in the key tests: for example,
 * note60 is 9452544, which is 0x903C00.
 */
#include "midi/MidiManagerFixture.h"
#include "midi/MidiTexts.h"

using namespace Work::MidiCommands;
using namespace Work::MidiCommands::Testing;

namespace
{
class Dispatch : public ManagerFixture
{
};

// Implements both client interfaces, so one object counts the notices for messages that arrive
// while disabled and the input lights.
struct CountingClient : MidiGuiManager::MidiCallbackDisablerMessageClient,
                        MidiGuiManager::MidiInputCallbackNotificationClient
{
    void MidiMessageWhileDisabled() override { ++notices; }
    void MidiInputNotification() override { ++lights; }
    int notices = 0, lights = 0;
};

TEST_F (Dispatch, RepeatFilterOnACommand)
{
    RecordingCommandListener button ("Play");
    manager->RegisterCommandListener (&button);
    manager->AddCommandAssociation (note60, &button, false);
    SetRepeatFilterMs (100);

    // With a 100 ms filter, a press passes only when it comes after the last press that passed
    // plus 100. So 0 passes, 50 is held, 150 passes (0 + 100 < 150), 250 is held and 251 passes.
    // The press held at 50 does not restart the window.
    for (int64_t t : { 0, 50, 150, 250, 251 })
        Send (Note (60), t);

    EXPECT_EQ (button.triggers, (std::vector<int64_t> { 0, 150, 251 })); // 150 + 100 < 250 is false

    // -1 turns the filter off, so presses 1 ms apart all pass.
    SetRepeatFilterMs (-1);
    button.triggers.clear();

    for (int64_t t : { 300, 301, 302 })
        Send (Note (60), t);

    EXPECT_EQ (button.triggers, (std::vector<int64_t> { 300, 301, 302 }));
}

TEST_F (Dispatch, RepeatFilterOnASliderHoldsBackOnlyRepeatedZeros)
{
    RecordingSlider fader ("Volume 1");
    manager->RegisterControlChangeListener (&fader);
    manager->AddControlChangeAssociation (cc7v127, &fader, false);
    SetRepeatFilterMs (100);

    // Non-zero values are never held, and zeros are timed from the last zero that passed. The zero
    // at 15 passes as the first after a value, 50 is held (15 + 100 > 50), 200 passes, and 250 is
    // held (200 + 100 > 250), which leaves two zeros.
    const std::pair<int, int64_t> messages[] = {
        { 10, 0 },  { 20, 5 }, { 30, 10 }, // every non-zero value passes
        { 0, 15 },                         // the first 0 after a value reaches the fader
        { 0, 50 },                         // a repeated 0 inside the window is held back
        { 0, 200 },                        // outside the window it passes
        { 0, 250 },                        //
    };

    for (auto [value, t] : messages)
        Send (Controller (7, value), t);

    EXPECT_EQ (fader.values, (std::vector<int> { 10, 20, 30, 0, 0 }));
}

TEST_F (Dispatch, MomentarySwitchOnAFollowingToggleSwitchesOffAgain)
{
    RecordingToggleListener mute ("Mute 1", false, true);
    manager->RegisterToggleListener (&mute);
    manager->AddToggleAssociation (cc20v0, &mute, false);
    SetRepeatFilterMs (100);

    // The 0 comes only 20 ms after the 127, yet it reaches the value-following toggle because it
    // is the first zero after a non-zero value, so a momentary switch turns the toggle off again.
    Send (Controller (20, 127), 0);
    Send (Controller (20, 0), 20);

    EXPECT_EQ (mute.events, (std::vector<int> { 127, 0 }));
}

TEST_F (Dispatch, ToggleDecisionTable)
{
    struct Case
    {
        bool asTrigger, followsValue;
        juce::MidiMessage message;
        int expected; // -1 toggle, else the value passed on
    };

    // With asTrigger set, a control change toggles even a toggle that follows the value, and a
    // zero control change toggles a toggle that does not follow. Without it, a following toggle
    // receives the controller value and a non-following one toggles. A note always toggles.
    const Case cases[] = {
        { true, true, Controller (20, 10), -1 },  { false, true, Controller (20, 10), 10 },
        { false, true, Controller (20, 64), 64 }, { false, false, Controller (20, 64), -1 },
        { false, true, Note (20), -1 },           { true, false, Controller (20, 0), -1 },
    };

    int64_t t = 0;

    for (const auto& c : cases)
    {
        RecordingToggleListener toggle ("Solo 1", false, c.followsValue);
        manager->RegisterToggleListener (&toggle);
        // 9442304 is 0x901400, the note-on key of note 20 in the same layout as note60, so each
        // case binds the key that its own message produces.
        manager->AddToggleAssociation (c.message.isNoteOn() ? 9442304 : cc20v0, &toggle, false);
        SetToggleControlChangeAsTrigger (c.asTrigger);

        Send (c.message, t += 10);

        EXPECT_EQ (toggle.events, (std::vector<int> { c.expected }))
            << "as trigger " << c.asTrigger << " follows " << c.followsValue;
        // Each listener is unregistered before its scope ends, because the next case registers a
        // new object.
        manager->UnregisterToggleListener (&toggle);
    }
}

TEST_F (Dispatch, EveryMatchingBindingFiresCommandsFirst)
{
    std::vector<juce::String> order;
    RecordingToggleListener toggle ("T", true);
    RecordingCommandListener s1 ("S1", true), s2 ("S2", true), other ("Other", true);

    for (auto* l : { &s1, &s2, &other })
        l->order = &order;
    toggle.order = &order;

    manager->RegisterToggleListener (&toggle);
    manager->RegisterCommandListener (&s1);
    manager->RegisterCommandListener (&s2);
    manager->RegisterCommandListener (&other);
    // Note 62 is bound to one toggle and two commands, and note 61 to S1 as well. The expected
    // order puts the commands, in registration order, before the toggle. S1 firing at 0 through
    // note 61 does not hold back its note 62 binding at 50, so the filter is kept per binding and
    // not per listener.
    EXPECT_EQ (manager->TryAssignToggleKey (note62, &toggle), "");
    EXPECT_EQ (manager->TryAssignCommandKey (note62, &s1), "");
    EXPECT_EQ (manager->TryAssignCommandKey (note62, &s2), "");
    EXPECT_EQ (manager->TryAssignCommandKey (note61, &s1), "");
    SetRepeatFilterMs (100);

    Send (Note (61), 0);  // S1's other binding fires at 0 ...
    Send (Note (62), 50); // ... which does not hold back its binding of note 62

    EXPECT_EQ (order, (std::vector<juce::String> { "S1", "S1", "S2", "T" }));
}

TEST_F (Dispatch, KeyZeroIsNeverDispatched)
{
    RecordingCommandListener button ("Play");
    manager->RegisterCommandListener (&button);
    manager->AddCommandAssociation (0, &button, false);

    // Every one of these messages has key 0. Neither they nor a direct dispatch of key 0 may reach
    // a listener that is bound to 0.
    for (const auto& message : { Note (60, 0), juce::MidiMessage::noteOff (1, 60),
                                 juce::MidiMessage::pitchWheel (1, 99), juce::MidiMessage::midiClock() })
        Send (message, 0);

    manager->DispatchKeyAt (0, 0);
    EXPECT_TRUE (button.triggers.empty());
}

TEST_F (Dispatch, IgnoredMessagesReachNothing)
{
    CountingClient client;
    manager->SetDisabledMessageClient (&client);
    manager->SetNotificationClient (&client);
    RecordingSlider fader ("Volume 1");
    manager->RegisterControlChangeListener (&fader);
    manager->AddControlChangeAssociation (cc7v0, &fader, false);
    // The ignore entry is cc7 with value 0, yet value 99 on channel 3 and value 0 on channel 16
    // are both dropped. An ignored message also gives no notice or light, even while disabled.
    manager->SetIgnoreList ({ cc7v0 });

    Send (Controller (7, 99, 3), 0);
    manager->Disable();
    Send (Controller (7, 0, 16), 0);
    manager->Enable();

    EXPECT_TRUE (fader.values.empty());
    EXPECT_EQ (client.notices, 0);
    EXPECT_EQ (client.lights, 0);
}

TEST_F (Dispatch, HeldOutWhileTheLogIsShown)
{
    CountingClient client;
    manager->SetDisabledMessageClient (&client);
    manager->SetNotificationClient (&client);
    RecordingCommandListener button ("Play");
    manager->RegisterCommandListener (&button);
    manager->AddCommandAssociation (note60, &button, false);

    manager->Disable();
    // While disabled, each message, including the note-off with key 0, gives one notice and one
    // light but reaches no listener. After Enable, the bound note fires and lights without a
    // notice.
    Send (Note (60), 0);
    Send (juce::MidiMessage::noteOff (1, 60), 1); // key 0: notice and light as well
    manager->Enable();

    EXPECT_TRUE (button.triggers.empty());
    EXPECT_EQ (client.notices, 2);
    EXPECT_EQ (client.lights, 2);

    Send (Note (60), 2);
    EXPECT_EQ (button.triggers.size(), 1u);
    EXPECT_EQ (client.notices, 2);
    EXPECT_EQ (client.lights, 3);
}

TEST_F (Dispatch, RegistrationLoadsOnlyValidStoredKeys)
{
    // Of "9452544 abc 0 11536255 9452544 -5" only note60 and cc7v127 are loaded. The text, the 0
    // and the negative number are rejected, and the repeated note60 is kept once.
    settings.setValue (Texts::AssociationsKey(), "<" + Texts::AssociationsKey() + "><A " + Value() +
                                                     "=\"9452544 abc 0 11536255 9452544 -5\"/></" +
                                                     Texts::AssociationsKey() + ">");
    manager = MakeManager();
    RecordingCommandListener a ("A");

    manager->RegisterCommandListener (&a);
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note60, cc7v127 }));

    // Unregistering drops the listener's keys in memory but leaves the stored setting as it was,
    // so registering again restores both keys.
    const auto stored = settings.getValue (Texts::AssociationsKey());
    manager->UnregisterCommandListener (&a);
    EXPECT_TRUE (manager->GetCommandKeys (&a).isEmpty());
    EXPECT_EQ (settings.getValue (Texts::AssociationsKey()), stored);

    manager->RegisterCommandListener (&a);
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note60, cc7v127 }));

    // A note-off has key 0, so it must not trigger the listener bound to note 60.
    Send (juce::MidiMessage::noteOff (1, 60), 0);
    EXPECT_TRUE (a.triggers.empty());
}

TEST_F (Dispatch, SecondRegistrationIsIgnored)
{
    RecordingToggleListener toggle ("Mute 1");
    manager->RegisterToggleListener (&toggle);
    manager->AddToggleAssociation (note60, &toggle, false);
    // A second registration of the same listener is ignored, so one note gives one event. A single
    // unregister then removes the listener completely.
    manager->RegisterToggleListener (&toggle);

    Send (Note (60), 0);
    EXPECT_EQ (toggle.events.size(), 1u); // one toggle, not two that cancel out

    manager->UnregisterToggleListener (&toggle);
    Send (Note (60), 1);
    EXPECT_EQ (toggle.events.size(), 1u);
}

TEST_F (Dispatch, StaleClientsAreNotCalledAfterTheyAreCleared)
{
    CountingClient client;
    manager->SetNotificationClient (&client);
    Send (Note (60), 0);
    // Once the client is cleared, a message must not light it, so only the first note counts.
    manager->SetNotificationClient (nullptr);
    Send (Note (60), 1);
    EXPECT_EQ (client.lights, 1);
}

TEST_F (Dispatch, ManagerAttachesWhenBuiltAndDetachesWhenDeleted)
{
    // The fixture's manager holds one registration on each of the hub's two inputs while it
    // exists, and none after it is destroyed.
    EXPECT_EQ (hub.NumRegistrations(), 2);
    manager.reset();
    EXPECT_EQ (hub.NumRegistrations(), 0);
}

TEST (RepeatFilter, ChoiceIndexToMilliseconds)
{
    // Index 0 turns the filter off (-1), and indices 1 to 20 give these milliseconds. Any index
    // outside 0 to 20 returns the fallback passed second, here 77.
    const int64_t expected[] = { -1,  5,   10,  15,  20,  30,  40,  50,  75,  100, 150,
                                 200, 250, 300, 400, 500, 600, 700, 800, 900, 1000 };

    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ (RepeatFilterMsForIndex (i, 77), expected[i]) << i;

    EXPECT_EQ (RepeatFilterMsForIndex (21, 77), 77);
    EXPECT_EQ (RepeatFilterMsForIndex (-1, 77), 77);
}

//==============================================================================
class LearnMenus : public ManagerFixture
{
protected:
    ScriptedGuiHooks hooks;
};

TEST_F (LearnMenus, MenuModelAndRemovalByChoice)
{
    RecordingCommandListener a ("A");
    manager->RegisterCommandListener (&a);

    // With three keys the menu has four items with ids 1 to 4. Item index 2 is the removal of
    // cc7v127, the second key, so the keys are listed after one leading item. Choosing id 3
    // removes that key both in memory and in the stored text, which keeps note60 and pc5 as
    // "9452544 12584192", and clears the learn request.
    for (int key : { note60, cc7v127, pc5 })
        EXPECT_EQ (manager->TryAssignCommandKey (key, &a), "");

    a.learnRequested = true;
    hooks.result = 3;
    manager->GuiTimerCallback (juce::Time (0), 0);

    ASSERT_EQ (hooks.menus.size(), 1u);
    const auto& menu = hooks.menus[0];
    ASSERT_EQ (menu.items.size(), 4);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (menu.items[i].id, i + 1);

    EXPECT_TRUE (menu.header.endsWith ("A"));
    EXPECT_EQ (menu.items[2].text,
               Texts::LearnMenuRemovePrefix() + DescribeKey (cc7v127, true) + Texts::LearnMenuRemoveSuffix());
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note60, pc5 }));
    EXPECT_EQ (manager->GetAssociationsXml().getChildByName ("A")->getStringAttribute (Value()), "9452544 12584192");
    EXPECT_FALSE (a.learnRequested);
}

TEST_F (LearnMenus, LearnChoiceOpensTheLogForTheListener)
{
    RecordingSlider fader ("Volume 1");
    RecordingToggleListener mute ("Mute 1", false, true);
    manager->RegisterControlChangeListener (&fader);
    manager->RegisterToggleListener (&mute);
    fader.learnRequested = mute.learnRequested = true;
    // Choosing item 1 for both listeners sends each of them, in registration order, to the learn
    // log. The toggle that follows values gets a menu header ending in the follows-value text.
    hooks.result = 1;

    manager->GuiTimerCallback (juce::Time (0), 0);

    EXPECT_EQ (hooks.learnTargets, (std::vector<MidiGuiListener*> { &fader, &mute }));
    ASSERT_EQ (hooks.menus.size(), 2u);
    EXPECT_TRUE (hooks.menus[1].header.endsWith (Texts::LearnMenuFollowsValue()));
}

TEST_F (LearnMenus, TicksInsideTheModalMenuOpenNoFurtherMenu)
{
    RecordingCommandListener a ("A"), b ("B");
    manager->RegisterCommandListener (&a);
    manager->RegisterCommandListener (&b);
    a.learnRequested = true;

    // The hook runs while a's menu is up. By then a's request is already cleared, and a nested
    // timer tick must not open b's menu inside a's. b's menu is shown by the time the outer tick
    // returns.
    hooks.whileShown = [&]
    {
        EXPECT_FALSE (a.learnRequested);
        b.learnRequested = true;
        manager->GuiTimerCallback (juce::Time (1), 1); // the timer fires inside the modal loop
    };

    manager->GuiTimerCallback (juce::Time (0), 0);
    EXPECT_EQ (hooks.menus.size(), 2u); // b's menu after a's closed, not inside it
}

TEST_F (LearnMenus, RemovalIsByKeyEvenWhenTheListChangedMeanwhile)
{
    RecordingCommandListener a ("A");
    manager->RegisterCommandListener (&a);

    for (int key : { note60, note61, note62 })
        EXPECT_EQ (manager->TryAssignCommandKey (key, &a), "");

    a.learnRequested = true;
    hooks.result = 3; // "remove note 61" as shown
    // The menu listed notes 60, 61 and 62, so choice 3 meant note 61. Note 60 is removed while the
    // menu is open, which moves note 62 to that position, yet note 61 is the key that goes.
    hooks.whileShown = [&] { manager->RemoveCommandAssociation (note60, &a, true); };

    manager->GuiTimerCallback (juce::Time (0), 0);
    EXPECT_EQ (manager->GetCommandKeys (&a), (juce::Array<int> { note62 }));
}

TEST_F (LearnMenus, ListenerUnregisteredDuringTheMenuIsLeftAlone)
{
    RecordingCommandListener a ("A");
    manager->RegisterCommandListener (&a);
    EXPECT_EQ (manager->TryAssignCommandKey (note60, &a), "");
    a.learnRequested = true;
    hooks.result = 2;
    // The listener is unregistered while its menu is shown. The manager then leaves it alone, and
    // its stored entry under "A" is still there afterwards.
    hooks.whileShown = [&] { manager->UnregisterCommandListener (&a); };

    manager->GuiTimerCallback (juce::Time (0), 0);
    EXPECT_TRUE (manager->GetAssociationsXml().getChildByName ("A") != nullptr);
}

TEST_F (LearnMenus, LearnModeFollowsTheTransportForCommands)
{
    RecordingCommandListener a ("A");
    manager->RegisterCommandListener (&a);
    // Switching learn mode on and off is passed on to the registered command listener's
    // learnModeEnabled.
    manager->SetMidiLearnMode (true);
    EXPECT_TRUE (a.learnModeEnabled);
    manager->SetMidiLearnMode (false);
    EXPECT_FALSE (a.learnModeEnabled);
}
} // namespace
