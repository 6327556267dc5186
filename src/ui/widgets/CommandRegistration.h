#pragma once

#include "midi/MidiGuiListener.h"

namespace Work
{
class AudioDevice;
class GuiTimer;

namespace MidiCommands
{
class MidiGuiManager;
}

/**
    Joins a widget's command object to the three places that drive it: the MIDI
    dispatch manager (dispatch and learn), the GUI timer (message-thread tick) and
    the audio device's pre-audio list (its action before each block). Any of the
    three may be null and is then skipped. Message thread, while no audio block
    can run.
*/
struct CommandClients
{
    MidiCommands::MidiGuiManager* midi = nullptr;
    GuiTimer* timer = nullptr;
    AudioDevice* device = nullptr;

    void Add (MidiCommands::CommandListener* listener) const;
    void Add (MidiCommands::ToggleListener* listener) const;
    void Add (MidiCommands::ControlChangeListener* listener) const;
    void Remove (MidiCommands::CommandListener* listener) const;
    void Remove (MidiCommands::ToggleListener* listener) const;
    void Remove (MidiCommands::ControlChangeListener* listener) const;

private:
    void AddDriven (MidiCommands::MidiGuiListener* listener) const;
    void RemoveDriven (MidiCommands::MidiGuiListener* listener) const;
};
} // namespace Work
