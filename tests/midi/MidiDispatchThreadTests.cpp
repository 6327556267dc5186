/*
 * Runs the manager against a thread that keeps delivering MIDI through the fake hub. Meanwhile,
 * the test thread changes the ignore list, the registrations and the notification client. The
 * tests assert little: they pass by finishing without a crash or a hang while both threads use the
 * manager at once.
 */
#include "midi/MidiManagerFixture.h"

#include <thread>

using namespace Work::MidiCommands;
using namespace Work::MidiCommands::Testing;

namespace
{
class DispatchThreads : public ManagerFixture
{
};

/** Counts on the MIDI thread; read by the test after the thread has joined. */
class CountingSlider : public RecordingSlider
{
public:
    using RecordingSlider::RecordingSlider;
    void SetValueFromMidi (int) override { ++count; }
    // Atomic because the MIDI thread increments it while the test thread polls it.
    std::atomic<int> count { 0 };
};

TEST_F (DispatchThreads, TablesAndIgnoreListChangeWhileMessagesArrive)
{
    CountingSlider fader ("Volume 1");
    RecordingSimpleCommand play ("Play");
    manager->RegisterControlChangeListener (&fader);
    manager->AddControlChangeAssociation (cc7v0, &fader, false);

    std::atomic<bool> stop { false };
    std::thread midiThread (
        [&]
        {
            int value = 0;

            while (!stop.load())
            {
                hub.Deliver ("in-1", juce::MidiMessage::controllerEvent (1, 7, value));
                hub.Deliver ("in-2", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 99));
                value = (value + 1) & 127;
            }
        });

    for (int round = 0; round < 200; ++round)
    {
        juce::Array<int> ignored;

        // Adding i shifted left by 8 steps the program number in the key's middle byte, so each
        // round ignores up to 39 program-change keys.
        for (int i = 0; i < round % 40; ++i)
            ignored.add (pc5 + (i << 8));

        manager->SetIgnoreList (ignored);
        manager->RegisterCommandListener (&play);
        manager->AddCommandAssociation (note60, &play, false);
        manager->UnregisterCommandListener (&play);
    }

    // Waits until the fader has been reached 50 times before the delivering thread is stopped.
    while (fader.count.load() < 50)
        std::this_thread::yield();

    stop.store (true);
    midiThread.join();
    play.PreAudioCallback(); // drains what reached it while registered
    SUCCEED();
}
struct CountingClient : MidiGuiManager::MidiInputCallbackNotificationClient
{
    void MidiInputNotification() override { ++lights; }
    std::atomic<int> lights { 0 };
};

TEST_F (DispatchThreads, ClientMayBeDeletedRightAfterItIsCleared)
{
    std::atomic<bool> stop { false };
    std::atomic<int> delivered { 0 };
    std::thread midiThread (
        [&]
        {
            while (!stop.load())
                delivered += hub.Deliver ("in-1", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 99));
        });

    for (int round = 0; round < 200; ++round)
    {
        auto client = std::make_unique<CountingClient>();
        manager->SetNotificationClient (client.get());

        // Waits until at least two more deliveries have run with this client set, so that clearing
        // and freeing it overlaps with callbacks in flight.
        for (const int seen = delivered.load(); delivered.load() < seen + 2;)
            std::this_thread::yield();

        manager->SetNotificationClient (nullptr);
        client.reset(); // a callback still using it would touch freed memory
    }

    stop.store (true);
    midiThread.join();
}
} // namespace
