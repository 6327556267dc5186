#pragma once

#include "ui/strips/StripButtons.h"
#include "ui/strips/StripLayouts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class AudioDevice;
class GuiTimer;
class MainAudio;
class VumeterComponent;

namespace MidiCommands
{
class MidiGuiManager;
}

/**
    The strip of one audio input: a panel in the input's colour with the input's
    meter(s) and its punch-in/out button, which arms recording from this input onto
    the loop channel under the cursor. The panel glows red while the input records.

    The button's state is written by the looper's side on the message thread; its
    refresh calls SetArmed, so the panel lights together with the button. Message
    thread only; the button's action runs on the audio thread.
*/
class InputChannelComponent : public juce::Component, public ArmedMarkOwner
{
public:
    InputChannelComponent (juce::Colour colour, bool mono, int firstInput, int index, int cursorIndex);
    ~InputChannelComponent() override;

    void SetArmed (bool armed) override;
    bool IsArmed() const noexcept { return armed; }

    /** The toggle state of the punch-in/out button, as the looper reports it. */
    void SetRecordToggle (bool on);

    void SetMidiLearnMode (bool enabled);

    void RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);

    /** The meters join (leave) the audio host's input meters; the destructor leaves. */
    void RegisterMeters (MainAudio& host);
    void UnregisterMeters();

    void LayoutForSize (int s);
    const InputChannelLayout& GetLayout() const noexcept { return layout; }

    int GetInputIndex() const noexcept { return inputIndex; }
    juce::Colour GetColour() const noexcept { return colour; }
    PunchInOutButton& GetButton() noexcept { return *button; }
    int GetNumMeters() const noexcept { return meters.size(); }
    VumeterComponent& GetMeter (int index) noexcept { return *meters[index]; }

    void paint (juce::Graphics& g) override;

private:
    juce::OwnedArray<VumeterComponent> meters;
    const juce::Colour colour;
    InputChannelLayout layout;
    bool armed = false;
    std::unique_ptr<PunchInOutButton> button;
    MainAudio* meterHost = nullptr;
    const bool mono;
    const int inputIndex;

    JUCE_DECLARE_NON_COPYABLE (InputChannelComponent)
};
} // namespace Work
