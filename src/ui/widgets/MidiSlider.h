#pragma once

#include "engine/mixer/MixerParameters.h"
#include "midi/MidiGuiListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>

namespace Work
{
/**
    A slider on the MIDI value scale 0 to 127 that a learnt control change can move.

    The slider itself (message thread), a control change (MIDI input thread) and a
    reset all write one pending value; before every audio block the audio thread
    hands a changed pending value to ApplyValue once, and the GUI tick moves the
    slider to the pending value, telling the slider's listeners asynchronously. The
    last write wins; nothing is locked.

    The framework slider starts at 0 and shows the default value from the first
    GUI tick on.
*/
class MidiSlider : public juce::Slider, public MidiCommands::ControlChangeListener, public juce::Slider::Listener
{
public:
    MidiSlider (const juce::String& displayName, bool isShareable, int defaultValue);
    ~MidiSlider() override;

    /** Audio thread: the value has changed; hands it to whatever the slider drives. */
    virtual void ApplyValue (int value);

    /** Message thread: the slider moved. */
    void sliderValueChanged (juce::Slider* slider) override;

    /** MIDI input thread (and the strips' mix reset on the message thread). */
    void SetValueFromMidi (int value) override;

    void PreAudioCallback() override;
    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;
    void ResetToDefault() override;

    void mouseDoubleClick (const juce::MouseEvent& event) override;

    int GetPendingValue() const noexcept { return pendingValue.load (std::memory_order_relaxed); }
    int GetAppliedValue() const noexcept { return appliedValue; }
    int GetDefaultValue() const noexcept { return defaultValue; }

private:
    std::atomic<int32_t> pendingValue;
    int32_t appliedValue;
    const int32_t defaultValue;
    int32_t shownByTick = -1; ///< message thread: the tick's last move, until its echo

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSlider)
};

/** A mouse press on a mixer slider shows a notice and does nothing else. */
void ShowMixerSliderNotice();

/** A channel's or bus's volume, 127 (unity) by default. */
class VolumeSlider : public MidiSlider
{
public:
    VolumeSlider (const juce::String& displayName, bool isShareable, int defaultValue = 127);

    /** The mixer value that receives the slider's value; null for none. */
    void SetTarget (ControlChangeVolumeListener* newTarget) noexcept { target.store (newTarget); }

    void mouseDown (const juce::MouseEvent& event) override;
    void ApplyValue (int value) override;
    void RefreshFromCommand (const juce::Time&) override {}

private:
    std::atomic<ControlChangeVolumeListener*> target { nullptr };
};

/** A loop channel's pan, 64 (centre) by default. */
class PanOrBalanceSlider : public MidiSlider
{
public:
    PanOrBalanceSlider (const juce::String& displayName, bool isShareable, int defaultValue = 64);

    /** The mixer value that receives the slider's value; null for none. */
    void SetTarget (ControlChangePanOrBalanceListener* newTarget) noexcept { target.store (newTarget); }

    void mouseDown (const juce::MouseEvent& event) override;
    void ApplyValue (int value) override;
    void RefreshFromCommand (const juce::Time&) override {}

private:
    std::atomic<ControlChangePanOrBalanceListener*> target { nullptr };
};
} // namespace Work
