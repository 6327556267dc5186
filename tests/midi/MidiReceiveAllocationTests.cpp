/*
 * Checks that the MIDI receive path performs no heap allocation once bindings are set up. Global
 * operator new is replaced for the whole test binary and counts calls only on a thread whose
 * countAllocations flag is set. The bindings, the ignore list, the repeat filter and the reserved
 * execution vectors are all prepared before the flag is raised.
 */
#include "midi/MidiManagerFixture.h"

#include <cstdlib>
#include <new>

// Counts the allocations of the thread that asks for it, for the whole test binary.
namespace
{
thread_local bool countAllocations = false;
thread_local int allocations = 0;
} // namespace

void* operator new (std::size_t size)
{
    if (countAllocations)
        ++allocations;

    // A zero-byte request still asks malloc for one byte, so each call returns a non-null pointer
    // or throws bad_alloc.
    if (void* p = std::malloc (size > 0 ? size : 1))
        return p;

    throw std::bad_alloc();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
#pragma GCC diagnostic pop

using namespace Work::MidiCommands;
using namespace Work::MidiCommands::Testing;

namespace
{
class ReceivePath : public ManagerFixture
{
};

TEST_F (ReceivePath, AllocatesNothing)
{
    RecordingSimpleCommand play ("Play");
    RecordingToggleCommand mute ("Mute 1", false, true);
    manager->RegisterCommandListener (&play);
    manager->RegisterToggleListener (&mute);
    manager->AddCommandAssociation (note60, &play, false);
    manager->AddToggleAssociation (cc20v0, &mute, false);
    manager->SetIgnoreList ({ pc5 });
    SetRepeatFilterMs (10);
    ManualClock::now = 0;
    // Reserving room keeps the recording vectors from allocating inside the counted section.
    play.executions.reserve (4);
    mute.executions.reserve (4);

    const juce::MidiMessage messages[] = { Note (60), Controller (20, 127), Controller (20, 0),
                                           juce::MidiMessage::programChange (1, 5),
                                           juce::MidiMessage::noteOff (1, 60) };

    countAllocations = true;

    // Ten rounds of the same five messages at an unchanging clock time; the expectations below
    // show that each command executes once across all of them.
    for (int round = 0; round < 10; ++round)
        for (const auto& message : messages)
            manager->handleIncomingMidiMessage (nullptr, message);

    // Both PreAudioCallback calls are inside the counted section, so whatever they run must not
    // allocate either.
    play.PreAudioCallback();
    mute.PreAudioCallback();
    countAllocations = false;

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (play.executions.size(), 1u);
    EXPECT_EQ (mute.executions.size(), 1u);
}
} // namespace
