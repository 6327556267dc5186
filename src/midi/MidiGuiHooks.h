#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

namespace Work::MidiCommands
{
class CommandListener;
class ControlChangeListener;
class ToggleListener;

/** A learn menu as the dispatch manager builds it: ID 1 starts learning, ID i + 2
    removes keys[i]. */
struct LearnMenu
{
    struct Item
    {
        int id;
        juce::String text;
    };

    juce::String header;
    juce::Array<Item> items;
    juce::Array<int> keys;
};

/**
    What the MIDI subsystem asks of the user interface: showing a learn menu (modal)
    and opening the MIDI log as learn target for a listener. The main window installs
    the implementation; with none installed, learn requests are dropped. Message
    thread only.
*/
class MidiGuiHooks
{
public:
    virtual ~MidiGuiHooks() = default;

    /** Shows the menu attached to owner (or at the mouse when null) and returns the
        chosen item's ID, or 0. */
    virtual int ShowLearnMenu (const LearnMenu& menu, juce::Component* owner) = 0;

    virtual void LearnCommandFromMidiLog (CommandListener& listener) = 0;
    virtual void LearnControlChangeFromMidiLog (ControlChangeListener& listener) = 0;
    virtual void LearnToggleFromMidiLog (ToggleListener& listener) = 0;

    static void SetInstance (MidiGuiHooks* hooks) noexcept;
    static MidiGuiHooks* GetInstance() noexcept;
};
} // namespace Work::MidiCommands
