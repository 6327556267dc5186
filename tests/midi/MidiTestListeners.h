/*
 * Test doubles for the MIDI command code: a fixture base that installs a counting global
 * allocator, recording subclasses of each listener and command kind, and a scripted implementation
 * of the learn-menu hooks. Each recorder appends what dispatch hands it to a public vector. The
 * command, slider and toggle listeners can also append their display name to a vector shared by
 * the test, which shows the order in which several listeners were reached.
 */
#pragma once

#include "midi/MidiGuiHooks.h"
#include "midi/SimpleCommand.h"
#include "midi/ToggleCommand.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Work::MidiCommands::Testing
{
/** Installs a counting global allocator (the command rings need one). */
class WithAllocator : public ::testing::Test
{
protected:
    // Declared before the scope so it is built before being installed and destroyed only after the
    // scope has removed it.
    Work::Testing::CountingAllocator allocator;
    Work::Testing::ScopedGlobalAllocator allocatorScope { allocator };
};

class RecordingSimpleCommand : public SimpleCommand
{
public:
    explicit RecordingSimpleCommand (const juce::String& name = "Play", bool isShareable = false) :
        SimpleCommand (name, isShareable)
    {
    }

    // Each execution's time is kept in order of arrival; refreshes only counts calls.
    void Execute (int64_t timeMs) override { executions.push_back (timeMs); }
    void RefreshFromCommand (const juce::Time&) override { ++refreshes; }
    void ResetToDefault() override {}

    std::vector<int64_t> executions;
    int refreshes = 0;
};

class RecordingToggleCommand : public ToggleCommand
{
public:
    explicit RecordingToggleCommand (const juce::String& name = "Mute", bool isShareable = false,
                                     bool followsValue = false) :
        ToggleCommand (name, isShareable, followsValue)
    {
    }

    // Stored as kind and time pairs, with the kind passed through unchanged.
    void Execute (int32_t kind, int64_t timeMs) override { executions.push_back ({ kind, timeMs }); }
    void RefreshFromCommand (const juce::Time&) override { ++refreshes; }
    void ResetToDefault() override {}

    std::vector<std::pair<int32_t, int64_t>> executions;
    int refreshes = 0;
};

/** Records what MIDI dispatch delivers to it. */
class RecordingCommandListener : public CommandListener
{
public:
    explicit RecordingCommandListener (const juce::String& name, bool isShareable = false) :
        CommandListener (name, isShareable)
    {
    }

    void TriggerFromMidi (int64_t timeMs) override
    {
        triggers.push_back (timeMs);
        Log();
    }
    void TriggerFromGui (int64_t timeMs) override { guiTriggers.push_back (timeMs); }
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}

    std::vector<int64_t> triggers, guiTriggers;

    /** When set, every MIDI delivery appends the display name here. */
    std::vector<juce::String>* order = nullptr;

private:
    // Does nothing unless a test has pointed order at a vector it owns for at least as long as
    // deliveries happen.
    void Log()
    {
        if (order != nullptr)
            order->push_back (GetDisplayName());
    }
};

class RecordingSlider : public ControlChangeListener
{
public:
    explicit RecordingSlider (const juce::String& name, bool isShareable = true) :
        ControlChangeListener (name, isShareable)
    {
    }

    void SetValueFromMidi (int value) override
    {
        // Values are kept in arrival order, so a test can check each step a fader received.
        values.push_back (value);
        Log();
    }
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}

    std::vector<int> values;

    /** When set, every MIDI delivery appends the display name here. */
    std::vector<juce::String>* order = nullptr;

private:
    void Log()
    {
        if (order != nullptr)
            order->push_back (GetDisplayName());
    }
};

/** Records toggles as -1 and control-change values as themselves. */
class RecordingToggleListener : public ToggleListener
{
public:
    RecordingToggleListener (const juce::String& name, bool isShareable = false, bool followsValue = false) :
        ToggleListener (name, isShareable, followsValue)
    {
    }

    void ToggleFromGui (int64_t) override {}
    // Values and toggles share one events vector, so a test can check the order of mixed
    // deliveries.
    void ControlChangeFromMidi (int64_t, int value) override
    {
        events.push_back (value);
        Log();
    }

    void ToggleFromMidi (int64_t) override
    {
        events.push_back (-1);
        Log();
    }
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}

    std::vector<int> events;

    /** When set, every MIDI delivery appends the display name here. */
    std::vector<juce::String>* order = nullptr;

private:
    void Log()
    {
        if (order != nullptr)
            order->push_back (GetDisplayName());
    }
};

/** Learn menus answered from a script; installs itself for its lifetime. */
class ScriptedGuiHooks : public MidiGuiHooks
{
public:
    // Constructing one installs it as the hooks; destroying any instance clears the installed
    // hooks, even if a later instance had replaced it.
    ScriptedGuiHooks() { MidiGuiHooks::SetInstance (this); }
    ~ScriptedGuiHooks() override { MidiGuiHooks::SetInstance (nullptr); }

    // Keeps a copy of each menu, runs whileShown if set while the menu counts as open, then
    // returns result, which a test sets beforehand.
    int ShowLearnMenu (const LearnMenu& menu, juce::Component*) override
    {
        menus.push_back (menu);

        if (whileShown)
            whileShown();

        return result;
    }

    // All three learn-from-log requests go into one list in call order, whatever the listener's
    // kind.
    void LearnCommandFromMidiLog (CommandListener& l) override { learnTargets.push_back (&l); }
    void LearnControlChangeFromMidiLog (ControlChangeListener& l) override { learnTargets.push_back (&l); }
    void LearnToggleFromMidiLog (ToggleListener& l) override { learnTargets.push_back (&l); }

    int result = 0;
    std::function<void()> whileShown;
    std::vector<LearnMenu> menus;
    std::vector<MidiGuiListener*> learnTargets;
};
} // namespace Work::MidiCommands::Testing
