/*
 * Keeps one atomic pending value for a 0 to 127 slider that the slider, MIDI and resets all write.
 * PreAudioCallback passes a changed value to ApplyValue on the audio thread, and GuiTimerCallback
 * moves the on-screen slider to it. shownByTick marks the tick's own move, so that its
 * asynchronous echo in sliderValueChanged is not written back over a newer pending value. The two
 * subclasses forward the applied value to a mixer target held in an atomic pointer, and answer a
 * mouse press with a notice.
 */
#include "ui/widgets/MidiSlider.h"

#include "core/ScrambledText.h"
#include "dialogs/Dialogs.h"

#include <utility>

namespace Work
{
namespace
{
constexpr auto sliderNoticeText = ScrambleText<37> ("These sliders follow MIDI only");
}

MidiSlider::MidiSlider (const juce::String& displayName, bool isShareable, int defaultValueToUse) :
    MidiCommands::ControlChangeListener (displayName, isShareable), pendingValue (defaultValueToUse),
    appliedValue (defaultValueToUse), defaultValue (defaultValueToUse)
{
    owner = this;
    // Step 1 keeps the slider on whole MIDI values, so the int casts below lose nothing.
    setRange (0.0, 127.0, 1.0);
    addListener (this);
}

MidiSlider::~MidiSlider() { removeListener (this); }

// The base class drives nothing; the subclasses override this.
void MidiSlider::ApplyValue (int) {}

void MidiSlider::sliderValueChanged (juce::Slider*)
{
    // The echo of the tick's own move: a newer control change may be pending already.
    if ((int32_t) getValue() == std::exchange (shownByTick, -1))
        return;

    // A user move becomes the pending value. The exchange above has already reset shownByTick to
    // -1 on either branch, so only the first echo of a tick move is skipped. For example, the tick
    // shows 80 while MIDI has since stored 90: the echo of 80 returns here and 90 survives.
    pendingValue.store ((int32_t) getValue(), std::memory_order_relaxed);
}

void MidiSlider::SetValueFromMidi (int value) { pendingValue.store (value, std::memory_order_relaxed); }

void MidiSlider::PreAudioCallback()
{
    const int32_t pending = pendingValue.load (std::memory_order_relaxed);

    // Only a change reaches ApplyValue, so an audio block with no move costs one load and a
    // compare.
    if (pending != appliedValue)
    {
        appliedValue = pending;
        ApplyValue (appliedValue);
    }
}

void MidiSlider::GuiTimerCallback (const juce::Time&, int)
{
    const int32_t pending = pendingValue.load (std::memory_order_relaxed);

    // The other listeners (a bus strip's level target) hear of the move; the
    // slider's own echo leaves the pending value alone (see sliderValueChanged).
    if ((int32_t) getValue() != pending)
    {
        // Set before setValue, so the echo that it triggers can be recognised.
        shownByTick = pending;
        setValue ((double) pending, juce::sendNotificationAsync);
    }
}

// Goes through the pending value like any other write, so audio and screen follow on their next
// callbacks.
void MidiSlider::ResetToDefault() { pendingValue.store (defaultValue, std::memory_order_relaxed); }

void MidiSlider::mouseDoubleClick (const juce::MouseEvent&) { ResetToDefault(); }

void ShowMixerSliderNotice() { Dialogs::Message (sliderNoticeText.ToString()); }

//==============================================================================
VolumeSlider::VolumeSlider (const juce::String& displayName, bool isShareable, int defaultValue) :
    MidiSlider (displayName, isShareable, defaultValue)
{
}

void VolumeSlider::mouseDown (const juce::MouseEvent&) { ShowMixerSliderNotice(); }

void VolumeSlider::ApplyValue (int value)
{
    // With no target the value still counts as applied but reaches nothing.
    if (auto* mixerValue = target.load())
        mixerValue->SetVolume (value);
}

//==============================================================================
PanOrBalanceSlider::PanOrBalanceSlider (const juce::String& displayName, bool isShareable, int defaultValue) :
    MidiSlider (displayName, isShareable, defaultValue)
{
}

void PanOrBalanceSlider::mouseDown (const juce::MouseEvent&) { ShowMixerSliderNotice(); }

void PanOrBalanceSlider::ApplyValue (int value)
{
    if (auto* mixerValue = target.load())
        mixerValue->SetPanOrBalance (value);
}
} // namespace Work
