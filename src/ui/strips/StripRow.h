#pragma once

#include <juce_core/juce_core.h>

namespace Work
{
class AudioDevice;
class GuiTimer;
class MainAudio;

namespace MidiCommands
{
class MidiGuiManager;
}

/**
    The strips of a container and what the container passes on to every one of
    them: learn mode, the registration of their command objects and of their meters.
    The container owns the strips through this row and adds them as its children.
*/
template <typename Strip>
class StripRow
{
public:
    int GetNumStrips() const noexcept { return strips.size(); }
    Strip* GetStrip (int index) const noexcept { return strips[index]; }

    void SetMidiLearnMode (bool enabled)
    {
        for (auto* strip : strips)
            strip->SetMidiLearnMode (enabled);
    }

    void RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device)
    {
        for (auto* strip : strips)
            strip->RegisterCommandClients (midi, timer, device);
    }

    void UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device)
    {
        for (auto* strip : strips)
            strip->UnregisterCommandClients (midi, timer, device);
    }

    void RegisterMeters (MainAudio& host)
    {
        for (auto* strip : strips)
            strip->RegisterMeters (host);
    }

    void UnregisterMeters()
    {
        for (auto* strip : strips)
            strip->UnregisterMeters();
    }

protected:
    juce::OwnedArray<Strip> strips;
};
} // namespace Work
