#pragma once

#include "midi/SimpleCommand.h"
#include "ui/strips/StripLayouts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class AudioDevice;
class BitCommandActiveOutputListener;
class GuiTimer;
class MainAudio;
class MixBusSelectorButton;
class MuteButton;
class PanOrBalanceSlider;
class SoloButton;
class VolumeSlider;
class VumeterComponent;

namespace MidiCommands
{
class MidiGuiManager;
}

/**
    One vertical strip of the main view for one loop channel: a panel whose fill
    shows which inputs sound on the channel (or glows red while it records, or
    dims while it is muted or silenced by solo), the channel's meter(s), mute and
    solo, optional volume and pan sliders and, with two buses or more, one bus
    selector per bus.

    The strip is itself a command: a click, or the MIDI message learnt for it,
    places the loop cursor on this channel. Execute runs on the audio thread and
    only reads the channel index; everything else is message-thread state written
    from the looper's notifications and snapshots.
*/
class LoopChannelComponent : public juce::Component, public MidiCommands::SimpleCommand
{
public:
    LoopChannelComponent (const juce::String& name, bool mono, bool withVolume, bool withPan, int busCount,
                          int channel);
    ~LoopChannelComponent() override;

    void SetDimmed (bool dimmed);
    void SetSourceMask (uint32_t mask);
    void SetArmed (bool armed);
    void SetActiveOutputTarget (BitCommandActiveOutputListener* target) noexcept { activeOutputTarget = target; }

    /** Shows bus selector bus on and every other one off. */
    void SelectBus (int bus);
    void SelectFirstBus() { SelectBus (0); }

    /** The toggle states of the mute and solo buttons, as the looper reports them. */
    void SetMuteToggle (bool on);
    void SetSoloToggle (bool on);

    /** Volume back to 127 and pan to 64, as if received by MIDI. */
    void ResetSliders();

    void SetMidiLearnMode (bool enabled);

    /** The buttons and sliders (not the strip's own command: its container registers
        that) with the dispatch manager, the GUI timer and the audio device's
        pre-audio list; the meters with the GUI timer. */
    void RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);

    /** The meters join the audio host's loop-channel meters; they leave it again in
        UnregisterMeters or, at the latest, in the destructor. */
    void RegisterMeters (MainAudio& host);
    void UnregisterMeters();

    void LayoutForSize (int s);
    int GetHeightForSize (int s) const;
    const LoopChannelLayout& GetLayout() const noexcept { return layout; }

    int GetChannel() const noexcept { return channel; }
    bool IsDimmed() const noexcept { return dimmed; }
    bool IsArmed() const noexcept { return armed; }
    uint32_t GetSourceMask() const noexcept { return sourceMask; }
    BitCommandActiveOutputListener* GetActiveOutputTarget() const noexcept { return activeOutputTarget; }

    MuteButton& GetMuteButton() noexcept { return *muteButton; }
    SoloButton& GetSoloButton() noexcept { return *soloButton; }
    VolumeSlider* GetVolumeSlider() noexcept { return volumeSlider.get(); }
    PanOrBalanceSlider* GetPanSlider() noexcept { return panSlider.get(); }
    int GetNumBusSelectors() const noexcept { return busSelectors.size(); }
    MixBusSelectorButton& GetBusSelector (int bus) noexcept { return *busSelectors[bus]; }
    int GetNumMeters() const noexcept { return meters.size(); }
    VumeterComponent& GetMeter (int index) noexcept { return *meters[index]; }

    // SimpleCommand
    void Execute (int64_t timeMs) override;
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    juce::OwnedArray<VumeterComponent> meters;
    juce::OwnedArray<MixBusSelectorButton> busSelectors;
    std::unique_ptr<MuteButton> muteButton;
    std::unique_ptr<SoloButton> soloButton;
    std::unique_ptr<VolumeSlider> volumeSlider;
    std::unique_ptr<PanOrBalanceSlider> panSlider;
    BitCommandActiveOutputListener* activeOutputTarget = nullptr;
    MainAudio* meterHost = nullptr;
    LoopChannelLayout layout;
    bool dimmed = false;
    bool armed = false;
    uint32_t sourceMask = 0;
    const bool mono, withPan;
    const int busCount;
    const int channel;

    JUCE_DECLARE_NON_COPYABLE (LoopChannelComponent)
};
} // namespace Work
