#pragma once

#include "core/GuiTimer.h"
#include "engine/audio/AudioCallbackClient.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace juce
{
class Component;
}

namespace Work::MidiCommands
{
/**
    The name under which a listener's learnt keys are stored: the tag of its child
    element in the stored associations, so it is always a valid XML name. Listeners
    with the same display name share one stored entry.
*/
class MidiGuiSerializationName
{
public:
    explicit MidiGuiSerializationName (const juce::String& displayName) :
        serializationName (MakeSerializationName (displayName))
    {
    }

    /** Spaces become '_' and '&' is dropped; then any character that may not appear in
        an XML name becomes '_', and a '_' is put in front when the first character may
        not start one. */
    static juce::String MakeSerializationName (const juce::String& displayName);

    const juce::String& GetSerializationName() const noexcept { return serializationName; }

private:
    juce::String serializationName;
};

/**
    The MIDI-commandable side of a widget: its names, its learn state and the entry
    points through which MIDI dispatch and the widget's own mouse handling deliver
    presses. Lives inside its widget on the message thread; the MIDI entry points of
    the derived kinds run on the MIDI input thread and must only push into rings or
    store atomics.
*/
class MidiGuiListener : public GuiTimerClient, public PreAudioCallbackClient, public MidiGuiSerializationName
{
public:
    enum Kind : uint8_t
    {
        commandKind = 0,
        valueKind = 1
    };

    MidiGuiListener (const juce::String& name, Kind listenerKind, bool isShareable) :
        MidiGuiSerializationName (name), displayName (name), kind (listenerKind), shareable (isShareable)
    {
    }

    /** Message thread: show the effect of an executed command. */
    virtual void RefreshFromCommand (const juce::Time& now) = 0;

    /** Return the widget to its initial state. */
    virtual void ResetToDefault() = 0;

    const juce::String& GetDisplayName() const noexcept { return displayName; }

    const juce::String displayName;
    juce::Component* owner = nullptr;
    const Kind kind;
    const bool shareable;
    bool learnRequested = false;
    bool learnModeEnabled = false;

protected:
    /** The learn click, on the widget's mouse-down with its right-button and command-key
        (Ctrl on Linux) flags: a right click or command click requests the learn menu
        when learn mode is on and shows the learn-unavailable notice otherwise, and
        returns true. A plain click returns false: the caller fires the widget. Sliders
        use the same rule. */
    bool HandleLearnClick (bool rightButtonDown, bool commandKeyDown);

private:
    JUCE_DECLARE_NON_COPYABLE (MidiGuiListener)
};

/** A widget that runs one action per press. */
class CommandListener : public MidiGuiListener
{
public:
    CommandListener (const juce::String& name, bool isShareable) : MidiGuiListener (name, commandKind, isShareable) {}

    /** MIDI input thread. */
    virtual void TriggerFromMidi (int64_t timeMs) = 0;

    /** Message thread. */
    virtual void TriggerFromGui (int64_t timeMs) = 0;

    /** The widget's mouse-down: see HandleLearnClick. */
    void HandleMouseDown (bool rightButtonDown, bool commandKeyDown);
};

/** A widget that follows a controller's value (sliders). */
class ControlChangeListener : public MidiGuiListener
{
public:
    ControlChangeListener (const juce::String& name, bool isShareable) : MidiGuiListener (name, valueKind, isShareable)
    {
    }

    /** MIDI input thread; value 0..127. */
    virtual void SetValueFromMidi (int value) = 0;
};

/** A widget with an on/off state that a press toggles, or that follows a controller's
    value when controlChangeFollowsValue is set. */
class ToggleListener : public MidiGuiListener
{
public:
    ToggleListener (const juce::String& name, bool isShareable, bool followsValue) :
        MidiGuiListener (name, valueKind, isShareable), controlChangeFollowsValue (followsValue)
    {
    }

    /** Message thread. */
    virtual void ToggleFromGui (int64_t timeMs) = 0;

    /** MIDI input thread: on when value > 63, else off. */
    virtual void ControlChangeFromMidi (int64_t timeMs, int value) = 0;

    /** MIDI input thread. */
    virtual void ToggleFromMidi (int64_t timeMs) = 0;

    /** The widget's mouse-down: see HandleLearnClick. */
    void HandleMouseDown (bool rightButtonDown, bool commandKeyDown);

    const bool controlChangeFollowsValue;
};
} // namespace Work::MidiCommands
