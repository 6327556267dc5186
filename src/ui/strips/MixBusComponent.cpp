/*
 * Builds and lays out the strip of one mix bus. The constructor creates two meters, a volume
 * slider that starts disabled, the effect button and, for buses after 0, a to-main button. Slider
 * movements become a 0..127 level written to the level target once one is set.
 * RegisterCommandClients and RegisterMeters hook the controls to the MIDI, timer, device and audio
 * host, and their Unregister counterparts undo this. LayoutForSize derives the geometry from the
 * first loop strip and the meter renderer's widths, and paint uses the stored layout.
 */
#include "ui/strips/MixBusComponent.h"

#include "core/GuiTimer.h"
#include "core/ScrambledText.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MainAudio.h"
#include "engine/mixer/MixerParameters.h"
#include "midi/MidiGuiManager.h"
#include "ui/look/ColourScheme.h"
#include "ui/widgets/CommandRegistration.h"
#include "ui/widgets/EffectButton.h"
#include "ui/strips/LoopChannelsComponent.h"
#include "ui/widgets/MidiSlider.h"
#include "ui/strips/StripButtons.h"
#include "ui/strips/StripPanel.h"
#include "ui/widgets/VumeterComponent.h"
#include "ui/widgets/VumeterRenderer.h"

namespace Work
{
namespace
{
constexpr auto mainBusName = ScrambleText<3> ("Mix");
constexpr auto busBName = ScrambleText<3> ("B");
constexpr auto busCName = ScrambleText<3> ("C");
constexpr auto busDName = ScrambleText<3> ("D");
constexpr auto busVolumeName = ScrambleText<16> ("Bus volume ");
constexpr auto toMainName = ScrambleText<16> ("Bus to out ");
constexpr auto toMainSeparator = ScrambleText<2> ("-");

juce::String BusName (int bus)
{
    // Buses 0..3 have names; any other index gets an empty name.
    switch (bus)
    {
        case 0:
            return mainBusName.ToString();
        case 1:
            return busBName.ToString();
        case 2:
            return busCName.ToString();
        case 3:
            return busDName.ToString();
        default:
            return {};
    }
}

/** The first loop strip's geometry, or the application's loop strip when there is none. */
LoopChannelLayout FirstLoopStripLayout (int s, int m0, int m1)
{
    // The live first strip's layout is used only after it has been laid out (width > 0). Otherwise
    // a mono strip with volume, pan and one bus is computed, so it has no selector rows.
    if (auto* loops = LoopChannelsComponent::GetInstance())
        if (auto* first = loops->GetStrip (0); first != nullptr && first->GetLayout().width > 0)
            return first->GetLayout();

    return LoopChannelLayout::Compute (s, true, true, true, 1, m0, m1);
}
} // namespace

MixBusComponent::MixBusComponent (int busIndex, bool shouldShowName) : bus (busIndex), showName (shouldShowName)
{
    name = BusName (bus);

    meterA = std::make_unique<VumeterComponent> (true);
    meterB = std::make_unique<VumeterComponent> (true);
    addAndMakeVisible (meterA.get());
    addAndMakeVisible (meterB.get());

    // The shown number is bus + 1, so bus 0 gets the suffix 1.
    volumeSlider = std::make_unique<VolumeSlider> (busVolumeName.ToString() + juce::String (bus + 1), true, 127);
    volumeSlider->setSliderStyle (juce::Slider::LinearVertical);
    volumeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    volumeSlider->addListener (this);
    addAndMakeVisible (volumeSlider.get());
    volumeSlider->setEnabled (false);

    effectButton = std::make_unique<EffectButton> (bus);
    addAndMakeVisible (effectButton.get());

    if (bus > 0)
    {
        // Example: bus 1 gives the suffix 1-2 and bus 3 gives 5-6. The button itself is handed bus
        // - 1, so bus 1 posts with index 0.
        const auto buttonName =
            toMainName.ToString() + juce::String (2 * bus - 1) + toMainSeparator.ToString() + juce::String (2 * bus);
        toMainButton = std::make_unique<ToMainButton> (buttonName, bus - 1);
        addAndMakeVisible (toMainButton.get());
    }
}

MixBusComponent::~MixBusComponent()
{
    // Leaves the audio host before the members are destroyed, so the host is not left pointing at
    // the meter states of deleted meters.
    UnregisterMeters();
    volumeSlider->removeListener (this);
}

int MixBusComponent::ToLevel (double sliderValue) noexcept
{
    // The negated comparison catches zero, negatives and NaN, since any comparison with NaN is
    // false.
    if (!(sliderValue > 0.0)) // also NaN
        return 0;

    // Truncates toward zero and caps the result: 63.9 gives 63, and 200.0 gives 127.
    return sliderValue >= 127.0 ? 127 : (int) sliderValue;
}

void MixBusComponent::sliderValueChanged (juce::Slider* slider)
{
    const int level = ToLevel (slider->getValue());

    // The level is written only for this strip's own volume slider, and only while a target is
    // set.
    if (slider == volumeSlider.get() && levelTarget != nullptr)
        levelTarget->SetVolume (level);
}

void MixBusComponent::ResetVolume() { volumeSlider->SetValueFromMidi (127); }

void MixBusComponent::SetToMainState (bool on)
{
    // Bus 0 has no to-main button, so the call does nothing there.
    if (toMainButton != nullptr)
        toMainButton->state.store (on);
}

void MixBusComponent::PostToMainToggle (int kind)
{
    if (toMainButton != nullptr)
        toMainButton->SetFromGui (kind);
}

void MixBusComponent::UpdateEffectName() { effectButton->UpdateName(); }

void MixBusComponent::SetMidiLearnMode (bool enabled)
{
    volumeSlider->learnModeEnabled = enabled;

    if (toMainButton != nullptr)
        toMainButton->learnModeEnabled = enabled;
}

void MixBusComponent::RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device)
{
    // The slider and the to-main button are command clients. The meters are handled separately
    // below, as plain timer clients.
    const CommandClients clients { midi, timer, device };
    clients.Add (volumeSlider.get());

    for (auto* meter : { meterA.get(), meterB.get() })
    {
        if (timer != nullptr)
            timer->AddClient (meter);

        // SetGuiTimer is called even when timer is null, so a meter may receive a null timer here.
        meter->SetGuiTimer (timer);
    }

    if (toMainButton != nullptr)
        clients.Add (toMainButton.get());
}

void MixBusComponent::UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer,
                                                AudioDevice* device)
{
    const CommandClients clients { midi, timer, device };
    clients.Remove (volumeSlider.get());

    for (auto* meter : { meterA.get(), meterB.get() })
    {
        if (timer != nullptr)
            timer->RemoveClient (meter);

        // Every meter ends up with no timer, whether or not a timer was passed.
        meter->SetGuiTimer (nullptr);
    }

    if (toMainButton != nullptr)
        clients.Remove (toMainButton.get());
}

void MixBusComponent::RegisterMeters (MainAudio& host)
{
    // Leaving any previous host first stops repeated calls from registering the meter states
    // twice.
    UnregisterMeters();
    meterHost = &host;
    host.AddOutputMeter (&meterA->GetState());
    host.AddOutputMeter (&meterB->GetState());
}

void MixBusComponent::UnregisterMeters()
{
    if (meterHost == nullptr)
        return;

    meterHost->RemoveOutputMeter (&meterA->GetState());
    meterHost->RemoveOutputMeter (&meterB->GetState());
    meterHost = nullptr;
}

void MixBusComponent::LayoutForSize (int s)
{
    // These are the fallback meter widths when there is no renderer; for s = 100 they are 15 and
    // 12. When a renderer exists, it prepares its images for s and its widths replace the
    // fallbacks.
    int m0 = (int) (s * 0.15), m1 = (int) (s * 0.12);

    if (auto* renderer = VumeterRenderer::GetInstance())
    {
        renderer->PrepareImages (s);
        m0 = renderer->GetWidth (false);
        m1 = renderer->GetWidth (true);
    }

    // The layout is kept as a member because paint reads its hole and nameBand.
    layout = MixBusLayout::Compute (s, FirstLoopStripLayout (s, m0, m1), m0, m1);
    setSize (layout.width, layout.height);
    meterA->setBounds (layout.meterA);
    meterB->setBounds (layout.meterB);
    volumeSlider->setBounds (layout.volumeSlider);
    effectButton->setBounds (layout.effectButton);

    if (toMainButton != nullptr)
    {
        toMainButton->setTopLeftPosition (layout.toMainButton.getPosition());
        // The to-main button gets its position and then its size through SetButtonSize rather than
        // through setBounds.
        toMainButton->SetButtonSize (layout.toMainButton.getWidth(), layout.toMainButton.getHeight());
    }
}

void MixBusComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (SchemeColour (ColourScheme::normal));
    g.fillPath (StripPanel::CreateShape (w, getHeight(), layout.hole.getWidth(), layout.hole.getHeight()));

    // The name is drawn only for strips created with showName and only when the layout has a name
    // band. A name band exists only if the first loop strip has at least two bus selectors.
    if (showName && !layout.nameBand.isEmpty())
    {
        g.setColour (juce::Colour (0xFFFFFF00));
        g.setFont (juce::Font (0.4f * (float) w, juce::Font::bold));
        g.drawFittedText (name, layout.nameBand, juce::Justification::centred, 1, 0.01f);
    }
}
} // namespace Work
