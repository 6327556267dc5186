/*
 * Implements CommandClients: each Add first joins the listener to the audio device's pre-audio
 * list and the GUI timer, then registers it with the MIDI manager under its listener kind; each
 * Remove takes the same steps in reverse.
 */
#include "ui/widgets/CommandRegistration.h"

#include "core/GuiTimer.h"
#include "engine/audio/AudioDevice.h"
#include "midi/MidiGuiManager.h"

namespace Work
{
// Shared by all three Add overloads: the pre-audio list first, then the timer, each skipped when
// its pointer is null.
void CommandClients::AddDriven (MidiCommands::MidiGuiListener* listener) const
{
    if (device != nullptr)
        device->AddPreAudioCallbackClient (listener);

    if (timer != nullptr)
        timer->AddClient (listener);
}

void CommandClients::RemoveDriven (MidiCommands::MidiGuiListener* listener) const
{
    if (device != nullptr)
        device->RemovePreAudioCallbackClient (listener);

    if (timer != nullptr)
        timer->RemoveClient (listener);
}

// The overload is chosen by the pointer's static type, so a listener is registered only with the
// MIDI list that matches that type.
void CommandClients::Add (MidiCommands::CommandListener* listener) const
{
    AddDriven (listener);

    if (midi != nullptr)
        midi->RegisterCommandListener (listener);
}

void CommandClients::Add (MidiCommands::ToggleListener* listener) const
{
    AddDriven (listener);

    if (midi != nullptr)
        midi->RegisterToggleListener (listener);
}

void CommandClients::Add (MidiCommands::ControlChangeListener* listener) const
{
    AddDriven (listener);

    if (midi != nullptr)
        midi->RegisterControlChangeListener (listener);
}

// Mirrors Add: the driven lists first, then the matching MIDI unregistration.
void CommandClients::Remove (MidiCommands::CommandListener* listener) const
{
    RemoveDriven (listener);

    if (midi != nullptr)
        midi->UnregisterCommandListener (listener);
}

void CommandClients::Remove (MidiCommands::ToggleListener* listener) const
{
    RemoveDriven (listener);

    if (midi != nullptr)
        midi->UnregisterToggleListener (listener);
}

void CommandClients::Remove (MidiCommands::ControlChangeListener* listener) const
{
    RemoveDriven (listener);

    if (midi != nullptr)
        midi->UnregisterControlChangeListener (listener);
}
} // namespace Work
