#pragma once

#include "core/NowMs.h"
#include "core/StringTools.h"
#include "midi/AssociationsXml.h"
#include "midi/MidiGuiManager.h"
#include "midi/MidiTestListeners.h"
#include "support/FakeMidiInputHub.h"

namespace Work::MidiCommands::Testing
{
/** A clock the test sets by hand. */
struct ManualClock
{
    static inline std::atomic<int64_t> now { 0 };
    static int64_t Read() noexcept { return now.load(); }
};

/**
    A dispatch manager attached to two fake MIDI inputs, with in-memory settings, a
    hand-set clock (starting at -1000, so bindings made in set-up are old) and the
    repeat-filter globals restored afterwards.
*/
class ManagerFixture : public WithAllocator
{
protected:
    /** The string tools are made before the manager (a member) and go after it. */
    struct StringToolsScope
    {
        StringToolsScope() { Work::StringTools::CreateInstance(); }
        ~StringToolsScope() { Work::StringTools::DestroyInstance(); }
    };

    ManagerFixture()
    {
        ManualClock::now = -1000;
        Work::SetClockForTesting (&ManualClock::Read);
        callbackManager.SetInputHub (&hub);
    }

    ~ManagerFixture() override
    {
        manager.reset();
        Work::SetClockForTesting (nullptr);
        SetRepeatFilterMs (-1);
        SetToggleControlChangeAsTrigger (false);
    }

    void Send (const juce::MidiMessage& message, int64_t at)
    {
        ManualClock::now = at;
        hub.Deliver ("in-1", message);
    }

    static juce::MidiMessage Note (int note, int velocity = 100, int channel = 1)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    static juce::MidiMessage Controller (int number, int value, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value);
    }

    std::unique_ptr<MidiGuiManager> MakeManager()
    {
        return std::make_unique<MidiGuiManager> (nullptr, &settings, &callbackManager);
    }

    static juce::String Value() { return AssociationsXml::ValueAttributeName(); }

    StringToolsScope stringTools;
    Work::Testing::FakeMidiInputHub hub;
    Work::MidiInputCallbackManager callbackManager { 0 };
    juce::PropertySet settings;
    std::unique_ptr<MidiGuiManager> manager = MakeManager();
};

constexpr int note60 = 9452544;
constexpr int note61 = 9452800;
constexpr int note62 = 9453056;
constexpr int note64 = 9453568;
constexpr int note65 = 9453824;
constexpr int cc7v0 = 11536128;
constexpr int cc7v127 = 11536255;
constexpr int cc20v0 = 11539456;
constexpr int cc20v100 = 11539556;
constexpr int pc5 = 12584192;
} // namespace Work::MidiCommands::Testing
