#pragma once

#include "midi/MidiGuiManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class MidiInputCallbackManager;

namespace MidiCommands
{
class CommandListener;
class ControlChangeListener;
class MidiGuiManager;
class ToggleListener;
} // namespace MidiCommands

/**
    The pieces of the main window's content that come from other parts of the
    program: the main view and the look and feel, the MIDI log window and the MIDI
    learn table, made with the window's colours.
*/
std::unique_ptr<juce::Component> CreateMainView (MidiInputCallbackManager* midiInputs);
void UpdateEffectButtons (juce::Component* mainView);
std::unique_ptr<juce::LookAndFeel> CreateLookAndFeel();

std::unique_ptr<juce::DocumentWindow> CreateMidiLogWindow (const juce::String& title,
                                                           MidiInputCallbackManager* midiInputs,
                                                           MidiCommands::MidiGuiManager* manager);
void SetMidiLogLearnTarget (juce::DocumentWindow* logWindow, MidiCommands::CommandListener* listener);
void SetMidiLogLearnTarget (juce::DocumentWindow* logWindow, MidiCommands::ControlChangeListener* listener);
void SetMidiLogLearnTarget (juce::DocumentWindow* logWindow, MidiCommands::ToggleListener* listener);

std::unique_ptr<juce::Component> CreateMidiLearnTable (const MidiCommands::MidiGuiManager* manager);

/** The main view's MIDI activity lights, which MIDI input notifies. */
MidiCommands::MidiGuiManager::MidiInputCallbackNotificationClient* GetMidiActivity (juce::Component* mainView);
} // namespace Work
