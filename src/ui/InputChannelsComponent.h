#pragma once

#include "ui/InputChannelComponent.h"

namespace Work
{
/** The input strips side by side, optionally framed in yellow. */
class InputChannelsComponent : public juce::Component
{
public:
    /** Strip i gets channel colour firstInput + i and records from input firstInput + i
        onto cursor cursorIndex; a frame code other than 1 draws a frame. */
    InputChannelsComponent (int count, bool mono, int cursorIndex, int firstInput, int frameCode);
    ~InputChannelsComponent() override;

    void LayoutForSize (int s);
    void SetMidiLearnMode (bool enabled);

    /** The punch-in/out state of the strip recording from that input; other inputs
        are ignored. */
    void SetRecordToggle (int input, bool on);

    void RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);
    void RegisterMeters (MainAudio& host);
    void UnregisterMeters();

    int GetNumStrips() const noexcept { return strips.size(); }
    InputChannelComponent* GetStrip (int index) const noexcept { return strips[index]; }
    bool HasFrame() const noexcept { return frame; }

    void paint (juce::Graphics& g) override;

private:
    juce::OwnedArray<InputChannelComponent> strips;
    const int cursorIndex;
    const bool frame;

    JUCE_DECLARE_NON_COPYABLE (InputChannelsComponent)
};
} // namespace Work
