#pragma once

#include "ui/widgets/EffectButton.h"
#include "ui/strips/StripLayouts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class AudioDevice;
class ControlChangeVolumeListener;
class GuiTimer;
class MainAudio;
class ToMainButton;
class VolumeSlider;
class VumeterComponent;

namespace MidiCommands
{
class MidiGuiManager;
}

/**
    The strip of one stereo mix bus: its name, two output meters, a volume slider,
    the bus's effect button and, for every bus after the first, a button that
    routes the bus to the main output pair. It copies the geometry of the first
    loop-channel strip so that meters, sliders and buttons line up across the view.

    Message thread, except the to-main button's action (audio thread) and the
    slider's MIDI value (MIDI input thread), both behind their command objects.
*/
class MixBusComponent : public juce::Component, public juce::Slider::Listener
{
public:
    MixBusComponent (int bus, bool showName);
    ~MixBusComponent() override;

    /** The slider's value made a MIDI-scale level: truncated and clamped to 0..127. */
    static int ToLevel (double sliderValue) noexcept;

    /** The bus's level word in the mixer; nothing is written while it is null. */
    void SetLevelTarget (ControlChangeVolumeListener* target) noexcept { levelTarget = target; }

    void sliderValueChanged (juce::Slider* slider) override;

    void ResetVolume();
    void SetToMainState (bool on);

    /** Queues an off (0), on (1) or toggle (2) request into the to-main button. */
    void PostToMainToggle (int kind);

    void UpdateEffectName();
    void SetMidiLearnMode (bool enabled);

    void RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);

    /** The meters join (leave) the audio host's output meters; the destructor leaves. */
    void RegisterMeters (MainAudio& host);
    void UnregisterMeters();

    void LayoutForSize (int s);
    const MixBusLayout& GetLayout() const noexcept { return layout; }

    int GetBus() const noexcept { return bus; }
    const juce::String& GetName() const noexcept { return name; }
    bool ShowsName() const noexcept { return showName; }
    VolumeSlider& GetVolumeSlider() noexcept { return *volumeSlider; }
    EffectButton& GetEffectButton() noexcept { return *effectButton; }
    ToMainButton* GetToMainButton() noexcept { return toMainButton.get(); }
    VumeterComponent& GetMeter (int index) noexcept { return index == 0 ? *meterA : *meterB; }

    void paint (juce::Graphics& g) override;

private:
    juce::String name;
    std::unique_ptr<VumeterComponent> meterA, meterB;
    std::unique_ptr<VolumeSlider> volumeSlider;
    std::unique_ptr<EffectButton> effectButton;
    std::unique_ptr<ToMainButton> toMainButton;
    ControlChangeVolumeListener* levelTarget = nullptr;
    MainAudio* meterHost = nullptr;
    MixBusLayout layout;
    const int bus;
    const bool showName;

    JUCE_DECLARE_NON_COPYABLE (MixBusComponent)
};
} // namespace Work
