/*
 * Times how long MidiGuiManager::handleIncomingMidiMessage takes for one control change when many
 * bindings are registered. The three listener subclasses do no work beyond counting calls or
 * storing the last value, so the measured time is the manager's lookup and dispatch. Each listener
 * is registered first and then bound to a key. The key packs a status byte into bits 16 to 23 and
 * a note or controller number into bits 8 to 15. All listeners live in vectors of unique_ptr that
 * outlast the timed loop, so the manager's pointers to them stay valid.
 */
#include "midi/MidiGuiManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Work::MidiCommands;

namespace
{
// Counts MIDI triggers only; every other callback is empty, so a dispatch costs one increment.
class BenchCommand : public CommandListener
{
public:
    using CommandListener::CommandListener;
    void TriggerFromMidi (int64_t) override { ++count; }
    void TriggerFromGui (int64_t) override {}
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}
    int count = 0;
};

// Keeps the last value it was sent, which the end of the benchmark reads.
class BenchSlider : public ControlChangeListener
{
public:
    using ControlChangeListener::ControlChangeListener;
    void SetValueFromMidi (int value) override { last = value; }
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}
    int last = 0;
};

class BenchToggle : public ToggleListener
{
public:
    using ToggleListener::ToggleListener;
    void ToggleFromGui (int64_t) override {}
    void ControlChangeFromMidi (int64_t, int) override { ++count; }
    void ToggleFromMidi (int64_t) override { ++count; }
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}
    int count = 0;
};

/** One control change through the whole receive path (key, ignore list, repeat filter,
    dispatch) against 200 bindings: 100 notes on commands, 50 controllers on sliders and
    50 controllers on toggles, with an ignore list of 8 keys. */
void MidiDispatch (benchmark::State& state)
{
    Work::MidiInputCallbackManager callbackManager (1);
    juce::PropertySet settings;
    MidiGuiManager manager (nullptr, &settings, &callbackManager);

    std::vector<std::unique_ptr<BenchCommand>> commands;
    std::vector<std::unique_ptr<BenchSlider>> sliders;
    std::vector<std::unique_ptr<BenchToggle>> toggles;

    for (int i = 0; i < 100; ++i)
    {
        commands.push_back (std::make_unique<BenchCommand> ("Command " + juce::String (i), false));
        manager.RegisterCommandListener (commands.back().get());
        // With i = 5 the key is (0x90 << 16) | (5 << 8); the 100 command keys differ only in bits
        // 8 to 15.
        manager.AddCommandAssociation ((int) ((0x90u << 16) | ((unsigned) i << 8)), commands.back().get(), false);
    }

    for (int i = 0; i < 50; ++i)
    {
        sliders.push_back (std::make_unique<BenchSlider> ("Slider " + juce::String (i), true));
        manager.RegisterControlChangeListener (sliders.back().get());
        manager.AddControlChangeAssociation ((int) ((0xB0u << 16) | ((unsigned) i << 8)), sliders.back().get(), false);

        toggles.push_back (std::make_unique<BenchToggle> ("Toggle " + juce::String (i), true, i % 2 == 0));
        manager.RegisterToggleListener (toggles.back().get());
        // Toggles take controller numbers 50 to 99, so they never share a key with the sliders' 0
        // to 49.
        manager.AddToggleAssociation ((int) ((0xB0u << 16) | ((unsigned) (i + 50) << 8)), toggles.back().get(), false);
    }

    juce::Array<int> ignored;

    for (int i = 0; i < 8; ++i)
        ignored.add ((int) ((0xC0u << 16) | ((unsigned) i << 8)));

    manager.SetIgnoreList (ignored);
    // The repeat filter is set through a free function rather than on the manager, so it is not
    // bound to this manager's lifetime.
    SetRepeatFilterMs (100);

    int value = 0;

    for (auto _ : state)
    {
        // Controller 20 is the number in the key built for the slider with i = 20. The value steps
        // through 0 to 127 and wraps back to 0, so no two messages in a row carry the same value.
        const auto message = juce::MidiMessage::controllerEvent (1, 20, value);
        manager.handleIncomingMidiMessage (nullptr, message);
        value = (value + 1) & 127;
    }

    // Puts the filter at -1 rather than leaving it at 100 for anything that runs later in the
    // process.
    SetRepeatFilterMs (-1);
    benchmark::DoNotOptimize (sliders[20]->last);
}
} // namespace

BENCHMARK (MidiDispatch)->Unit (benchmark::kMicrosecond);
