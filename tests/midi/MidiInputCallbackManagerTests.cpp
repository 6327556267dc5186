/*
 * Checks how the input callback manager registers its items on every input of a hub. A fake hub
 * records each register and unregister call as (attach, input, item) and reports how many items
 * Deliver reached. Items attach in their constructor and detach in their destructor. Disable and
 * Enable nest, so only the outermost pair detaches and reattaches. A manager built with 1 starts
 * detached until one Enable, while one built with 0 attaches at once. A hub set while disabled is
 * only stored until the next attach.
 */
#include "midi/MidiInputCallbackManager.h"
#include "support/FakeMidiInputHub.h"

#include <gtest/gtest.h>

#include <atomic>

using Work::MidiInputCallbackManager;
using Work::ScopedMidiInputDisabler;
using Work::Testing::FakeMidiInputHub;
using Call = FakeMidiInputHub::Call;

namespace
{
class CountingItem : public MidiInputCallbackManager::MidiInputCallbackItem
{
public:
    // Attaching in the constructor and detaching in the destructor ties the item's registration to
    // its lifetime.
    explicit CountingItem (MidiInputCallbackManager* manager) : MidiInputCallbackItem (manager) { AttachToManager(); }
    ~CountingItem() override { DetachFromManager(); }

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override { ++received; }

    std::atomic<int> received { 0 };
};

const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

TEST (MidiInputCallbackManager, ItemMadeWhileDetachedIsAttachedAtTheLastEnable)
{
    FakeMidiInputHub hub;
    // Built with 1, the manager starts detached. The item causes no calls and Deliver reaches
    // nobody until the single Enable attaches it to both inputs, and Disable detaches both again.
    MidiInputCallbackManager manager (1);
    manager.SetInputHub (&hub);
    CountingItem item (&manager);

    EXPECT_TRUE (hub.TakeCalls().empty());
    EXPECT_EQ (hub.Deliver ("in-1", note), 0);

    manager.Enable();
    EXPECT_EQ (hub.TakeCalls(), (std::vector<Call> { { true, "in-1", &item }, { true, "in-2", &item } }));
    EXPECT_EQ (hub.Deliver ("in-2", note), 1);
    EXPECT_EQ (item.received, 1);

    manager.Disable();
    EXPECT_EQ (hub.TakeCalls(), (std::vector<Call> { { false, "in-1", &item }, { false, "in-2", &item } }));
    EXPECT_EQ (hub.Deliver ("in-1", note), 0);
}

TEST (MidiInputCallbackManager, NestedDisablersDetachOnceAndAttachOnce)
{
    FakeMidiInputHub hub;
    MidiInputCallbackManager manager (0);
    manager.SetInputHub (&hub);
    CountingItem first (&manager), second (&manager);
    hub.TakeCalls();

    {
        ScopedMidiInputDisabler outer (&manager);
        // The outer disabler detaches two items from two inputs, which is four calls. The inner
        // disabler adds none, and only leaving the outer scope reattaches, input by input.
        EXPECT_EQ (hub.TakeCalls().size(), 4u);

        {
            ScopedMidiInputDisabler inner (&manager);
            EXPECT_TRUE (hub.TakeCalls().empty());
        }

        EXPECT_TRUE (hub.TakeCalls().empty());
        EXPECT_EQ (hub.NumRegistrations(), 0);
    }

    EXPECT_EQ (hub.TakeCalls(), (std::vector<Call> { { true, "in-1", &first },
                                                     { true, "in-1", &second },
                                                     { true, "in-2", &first },
                                                     { true, "in-2", &second } }));
}

TEST (MidiInputCallbackManager, RemovingItems)
{
    FakeMidiInputHub hub;
    MidiInputCallbackManager manager (0);
    manager.SetInputHub (&hub);
    CountingItem item (&manager);
    // Because it is built with a null manager, removing it from this manager must cause no call.
    CountingItem other (nullptr); // belongs to no manager
    hub.TakeCalls();

    manager.RemoveItem (&other);
    EXPECT_TRUE (hub.TakeCalls().empty());

    manager.RemoveItem (&item);
    EXPECT_EQ (hub.TakeCalls(), (std::vector<Call> { { false, "in-1", &item }, { false, "in-2", &item } }));
    EXPECT_EQ (manager.GetNumItems(), 0);

    manager.RemoveItem (&item); // a second removal changes nothing
    EXPECT_TRUE (hub.TakeCalls().empty());
}

TEST (MidiInputCallbackManager, SecondRegistrationIsIgnored)
{
    FakeMidiInputHub hub;
    MidiInputCallbackManager manager (0);
    manager.SetInputHub (&hub);

    {
        CountingItem item (&manager);
        // Adding an item that is already held keeps one entry and two registrations. After the
        // item is destroyed, a Disable and Enable must not bring it back.
        manager.AddItem (&item);
        EXPECT_EQ (manager.GetNumItems(), 1);
        EXPECT_EQ (hub.NumRegistrations(), 2);
    }

    // Deleted: nothing of it may stay registered or come back at the next attach.
    EXPECT_EQ (manager.GetNumItems(), 0);
    EXPECT_EQ (hub.NumRegistrations(), 0);
    manager.Disable();
    manager.Enable();
    EXPECT_EQ (hub.NumRegistrations(), 0);
}

TEST (MidiInputCallbackManager, SettingTheHub)
{
    FakeMidiInputHub hub;
    MidiInputCallbackManager manager (0);
    CountingItem item (&manager);
    EXPECT_FALSE (manager.IsAttached());

    // Without a hub, the manager is not attached even though it holds an item. Setting the hub
    // attaches the item to both inputs, setting the same hub again does nothing, and null
    // detaches.
    manager.SetInputHub (&hub);
    EXPECT_EQ (hub.TakeCalls().size(), 2u);

    manager.SetInputHub (&hub); // the same again: nothing
    EXPECT_TRUE (hub.TakeCalls().empty());

    manager.SetInputHub (nullptr);
    EXPECT_EQ (hub.TakeCalls(), (std::vector<Call> { { false, "in-1", &item }, { false, "in-2", &item } }));

    manager.Disable();
    manager.SetInputHub (&hub); // while disabled: only stored
    EXPECT_TRUE (hub.TakeCalls().empty());
    manager.Enable();
    EXPECT_EQ (hub.TakeCalls().size(), 2u);
    EXPECT_TRUE (manager.IsAttached());
}

TEST (MidiInputCallbackManager, SwitchingHubsWhileAttachedDetachesFromTheOldOne)
{
    FakeMidiInputHub first, second ({ "other" });
    MidiInputCallbackManager manager (0);
    CountingItem item (&manager);

    manager.SetInputHub (&first);
    // Moving to another hub while attached clears everything from the first hub and registers on
    // the second hub's own inputs.
    manager.SetInputHub (&second);

    EXPECT_EQ (first.NumRegistrations(), 0);
    EXPECT_TRUE (second.IsRegistered ("other", &item));
}

TEST (MidiInputCallbackManager, DetachesFromTheInputsItWasAttachedTo)
{
    FakeMidiInputHub hub ({ "a", "b" });
    MidiInputCallbackManager manager (0);
    manager.SetInputHub (&hub);
    CountingItem item (&manager);

    // The inputs change while the item is attached. Disable still leaves no registration at all,
    // and the next Enable uses the current list, which includes c and no longer includes a.
    hub.SetInputs ({ "b", "c" }); // "a" unplugged, "c" plugged in while attached
    manager.Disable();
    EXPECT_EQ (hub.NumRegistrations(), 0);

    manager.Enable(); // inputs connected meanwhile are used from the next attach
    EXPECT_TRUE (hub.IsRegistered ("c", &item));
    EXPECT_FALSE (hub.IsRegistered ("a", &item));
}

TEST (MidiInputCallbackManager, DeviceManagerWithoutMidiInputsAttachesNothing)
{
    juce::AudioDeviceManager deviceManager;
    MidiInputCallbackManager manager (0);
    CountingItem item (&manager);

    // A default juce::AudioDeviceManager makes IsAttached true. Setting the same manager again and
    // then null leaves the manager detached.
    manager.SetAudioDeviceManager (&deviceManager);
    EXPECT_TRUE (manager.IsAttached());
    manager.SetAudioDeviceManager (&deviceManager);
    manager.SetAudioDeviceManager (nullptr);
    EXPECT_FALSE (manager.IsAttached());
}
} // namespace
