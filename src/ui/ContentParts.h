#pragma once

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
    The pieces of the main window's content that other parts of the user interface
    provide: the main view and the look and feel, the MIDI log window and the MIDI
    learn table. The window and the content components create them only through
    these functions.
*/
std::unique_ptr<juce::Component> CreateMainView (MidiInputCallbackManager* midiInputs);
void UpdateEffectButtons (juce::Component* mainView);
std::unique_ptr<juce::LookAndFeel> CreateLookAndFeel();

/** Null when the program has no MIDI log window. */
std::unique_ptr<juce::DocumentWindow> CreateMidiLogWindow (const juce::String& title,
                                                           MidiInputCallbackManager* midiInputs,
                                                           MidiCommands::MidiGuiManager* manager);
void SetMidiLogLearnTarget (juce::DocumentWindow* logWindow, MidiCommands::CommandListener* listener);
void SetMidiLogLearnTarget (juce::DocumentWindow* logWindow, MidiCommands::ControlChangeListener* listener);
void SetMidiLogLearnTarget (juce::DocumentWindow* logWindow, MidiCommands::ToggleListener* listener);

/** Null when the program has no MIDI learn table. */
std::unique_ptr<juce::Component> CreateMidiLearnTable();
} // namespace Work
