/*
 * Builds and runs one loop-channel strip: the constructor creates one meter for mono or two
 * otherwise, mute and solo buttons, the optional volume and pan sliders and, only for two buses or
 * more, one bus selector per bus, each named from a text plus the one-based channel number. The
 * setters store display state from the looper and repaint the panel. The Register/Unregister pairs
 * hand the controls and meters to the dispatch manager, GUI timer, audio device and audio host,
 * and must be called in matching pairs. LayoutForSize must run before the strip is painted,
 * because paint reads the computed layout.
 */
#include "ui/strips/LoopChannelComponent.h"

#include "core/GuiTimer.h"
#include "core/ScrambledText.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/TornavelLooper.h"
#include "midi/MidiGuiManager.h"
#include "ui/look/ColourScheme.h"
#include "ui/widgets/CommandRegistration.h"
#include "ui/widgets/MidiSlider.h"
#include "ui/strips/StripButtons.h"
#include "ui/strips/StripPanel.h"
#include "ui/widgets/VumeterComponent.h"
#include "ui/widgets/VumeterRenderer.h"

namespace Work
{
namespace
{
constexpr auto muteName = ScrambleText<16> ("Mute ");
constexpr auto soloName = ScrambleText<16> ("Solo ");
constexpr auto volumeName = ScrambleText<16> ("Volume ");
constexpr auto panName = ScrambleText<16> ("Pan ");
constexpr auto busSelectorName = ScrambleText<16> ("Loop ");
constexpr auto busSelectorMiddle = ScrambleText<16> (" to bus ");
} // namespace

LoopChannelComponent::LoopChannelComponent (const juce::String& name, bool isMono, bool withVolume, bool withPanSlider,
                                            int numBuses, int loopChannel) :
    SimpleCommand (name, false),
    mono (isMono), withPan (withPanSlider), busCount (numBuses), channel (loopChannel)
{
    // Sets the inherited owner member to this strip.
    owner = this;
    // One-based label number: channel 2 gives "3", so its mute button is named "Mute 3".
    const juce::String number (channel + 1);

    for (int i = 0; i < (mono ? 1 : 2); ++i)
        addAndMakeVisible (meters.add (new VumeterComponent (!mono)));

    muteButton = std::make_unique<MuteButton> (muteName.ToString() + number, channel);
    soloButton = std::make_unique<SoloButton> (soloName.ToString() + number, channel);
    addAndMakeVisible (muteButton.get());
    addAndMakeVisible (soloButton.get());

    if (withVolume)
    {
        // 127 is the same value ResetSliders restores for volume.
        volumeSlider = std::make_unique<VolumeSlider> (volumeName.ToString() + number, true, 127);
        volumeSlider->setSliderStyle (juce::Slider::LinearVertical);
        volumeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        addAndMakeVisible (volumeSlider.get());
        // Created disabled, so the user cannot drag it; ResetSliders still sets its value through
        // SetValueFromMidi.
        volumeSlider->setEnabled (false);
    }

    if (withPan)
    {
        // 64 is the same value ResetSliders restores for pan.
        panSlider = std::make_unique<PanOrBalanceSlider> (panName.ToString() + number, true, 64);
        panSlider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        panSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        panSlider->setColour (juce::Slider::rotarySliderFillColourId, SchemeColour (ColourScheme::normal));
        addAndMakeVisible (panSlider.get());
        panSlider->setEnabled (false);
    }

    // With a single bus no selectors are made, so busSelectors stays empty and SelectBus and the
    // registration loops do nothing for them.
    if (busCount > 1)
    {
        for (int bus = 0; bus < busCount; ++bus)
        {
            // For channel 2 and bus 1 this gives "Loop 3 to bus 2".
            const auto selectorName =
                busSelectorName.ToString() + number + busSelectorMiddle.ToString() + juce::String (bus + 1);
            addAndMakeVisible (busSelectors.add (new MixBusSelectorButton (selectorName, channel, bus)));
        }
    }

    // The strip is cached as an image; the setters below call repaint, which makes the cache
    // redraw.
    setBufferedToImage (true);
}

// The audio host keeps the addresses of the meters' states, so they are removed before the meters
// are destroyed.
LoopChannelComponent::~LoopChannelComponent() { UnregisterMeters(); }

void LoopChannelComponent::SetDimmed (bool shouldDim)
{
    dimmed = shouldDim;
    repaint();
}

void LoopChannelComponent::SetSourceMask (uint32_t mask)
{
    sourceMask = mask;
    repaint();
}

void LoopChannelComponent::SetArmed (bool shouldArm)
{
    armed = shouldArm;
    repaint();
}

// Exactly one selector is switched on when bus is in range; an out-of-range bus switches all of
// them off.
void LoopChannelComponent::SelectBus (int bus)
{
    for (int i = 0; i < busSelectors.size(); ++i)
        busSelectors.getUnchecked (i)->state.store (i == bus);
}

void LoopChannelComponent::SetMuteToggle (bool on) { muteButton->state.store (on); }

void LoopChannelComponent::SetSoloToggle (bool on) { soloButton->state.store (on); }

// Absent sliders are skipped; the values match the defaults given in the constructor.
void LoopChannelComponent::ResetSliders()
{
    if (volumeSlider != nullptr)
        volumeSlider->SetValueFromMidi (127);

    if (panSlider != nullptr)
        panSlider->SetValueFromMidi (64);
}

// Passes the same flag to every control the strip owns, including any bus selectors and sliders.
void LoopChannelComponent::SetMidiLearnMode (bool enabled)
{
    learnModeEnabled = enabled;
    muteButton->learnModeEnabled = enabled;
    soloButton->learnModeEnabled = enabled;

    for (auto* selector : busSelectors)
        selector->learnModeEnabled = enabled;

    if (volumeSlider != nullptr)
        volumeSlider->learnModeEnabled = enabled;

    if (panSlider != nullptr)
        panSlider->learnModeEnabled = enabled;
}

// Only the child controls are registered here; the strip's own command is registered by its
// container.
void LoopChannelComponent::RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer,
                                                   AudioDevice* device)
{
    const CommandClients clients { midi, timer, device };
    clients.Add (muteButton.get());
    clients.Add (soloButton.get());

    for (auto* selector : busSelectors)
        clients.Add (selector);

    if (volumeSlider != nullptr)
        clients.Add (volumeSlider.get());

    if (panSlider != nullptr)
        clients.Add (panSlider.get());

    for (auto* meter : meters)
    {
        // A meter is added to the timer only when there is one, but SetGuiTimer always runs, so a
        // null timer leaves the meter with none.
        if (timer != nullptr)
            timer->AddClient (meter);

        meter->SetGuiTimer (timer);
    }
}

void LoopChannelComponent::UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer,
                                                     AudioDevice* device)
{
    const CommandClients clients { midi, timer, device };
    clients.Remove (muteButton.get());
    clients.Remove (soloButton.get());

    for (auto* selector : busSelectors)
        clients.Remove (selector);

    if (volumeSlider != nullptr)
        clients.Remove (volumeSlider.get());

    if (panSlider != nullptr)
        clients.Remove (panSlider.get());

    for (auto* meter : meters)
    {
        if (timer != nullptr)
            timer->RemoveClient (meter);

        meter->SetGuiTimer (nullptr);
    }
}

// Removing first means registering again, with the same or another host, never leaves the meters
// in an earlier host's list.
void LoopChannelComponent::RegisterMeters (MainAudio& host)
{
    UnregisterMeters();
    // Remembered so UnregisterMeters and the destructor know which host to remove the meters from.
    meterHost = &host;

    for (auto* meter : meters)
        host.AddLoopChannelMeter (&meter->GetState());
}

void LoopChannelComponent::UnregisterMeters()
{
    // Nothing is registered, so the call is a no-op; this makes repeated calls harmless.
    if (meterHost == nullptr)
        return;

    for (auto* meter : meters)
        meterHost->RemoveLoopChannelMeter (&meter->GetState());

    meterHost = nullptr;
}

// Passes zero meter widths, so no renderer images are needed; only the height of the result is
// used.
int LoopChannelComponent::GetHeightForSize (int s) const
{
    return LoopChannelLayout::Compute (s, mono, volumeSlider != nullptr, withPan, busCount, 0, 0).height;
}

void LoopChannelComponent::LayoutForSize (int s)
{
    // Fallback meter widths as fractions of s: for s = 100 they are 15 and 12.
    int m0 = (int) (s * 0.15), m1 = (int) (s * 0.12);

    // When a renderer exists, its images are prepared for this size and its real widths replace
    // the fallbacks.
    if (auto* renderer = VumeterRenderer::GetInstance())
    {
        renderer->PrepareImages (s);
        m0 = renderer->GetWidth (false);
        m1 = renderer->GetWidth (true);
    }

    // The strip resizes itself first, then places each child in the rectangle the layout computed
    // for it.
    layout = LoopChannelLayout::Compute (s, mono, volumeSlider != nullptr, withPan, busCount, m0, m1);
    setSize (layout.width, layout.height);

    for (int i = 0; i < meters.size(); ++i)
        meters[i]->setBounds (layout.meters[i]);

    if (volumeSlider != nullptr)
        volumeSlider->setBounds (layout.volumeSlider);

    if (panSlider != nullptr)
        panSlider->setBounds (layout.panSlider);

    // Buttons take their position and size separately, the size through their own SetButtonSize.
    auto place = [] (auto& button, juce::Rectangle<int> r)
    {
        button.setTopLeftPosition (r.getPosition());
        button.SetButtonSize (r.getWidth(), r.getHeight());
    };

    place (*muteButton, layout.mute);
    place (*soloButton, layout.solo);

    // busSelectors and layout.busSelectors are both indexed by bus number.
    for (int bus = 0; bus < busSelectors.size(); ++bus)
        place (*busSelectors[bus], layout.busSelectors[bus]);
}

// Splits the 64-bit time into low and high 32-bit words: 0x100000005 ms posts 5 and 1. Without a
// looper the command does nothing.
void LoopChannelComponent::Execute (int64_t timeMs)
{
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostSelectLoopChannel (channel, (uint32_t) timeMs, (uint32_t) ((uint64_t) timeMs >> 32));
}

void LoopChannelComponent::mouseDown (const juce::MouseEvent& event)
{
    // Only the right-button and command-key states reach the shared command handling.
    HandleMouseDown (event.mods.isRightButtonDown(), event.mods.isCommandDown());
}

void LoopChannelComponent::paint (juce::Graphics& g)
{
    // The panel fill uses the hole size from the last layout together with the armed, source-mask
    // and dimmed state set above.
    StripPanel::Paint (g, getWidth(), getHeight(), layout.hole.getWidth(), layout.hole.getHeight(), armed, sourceMask,
                       dimmed);
}
} // namespace Work
