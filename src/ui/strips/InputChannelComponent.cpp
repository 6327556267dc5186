/*
 * Builds one input's strip: one meter for a mono input or two for stereo, plus a punch-in/out
 * button named after the cursor and input numbers. The strip is drawn as a panel in the input's
 * colour or the armed fill. Command clients (MIDI, timer, device) and meters (the audio host) are
 * joined and left through separate calls. The component remembers which host holds its meters, so
 * the destructor can leave it. LayoutForSize must run before the strip has a size or a shape to
 * paint.
 */
#include "ui/strips/InputChannelComponent.h"

#include "core/GuiTimer.h"
#include "core/ScrambledText.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MainAudio.h"
#include "midi/MidiGuiManager.h"
#include "ui/widgets/CommandRegistration.h"
#include "ui/strips/StripButtons.h"
#include "ui/strips/StripPanel.h"
#include "ui/widgets/VumeterComponent.h"
#include "ui/widgets/VumeterRenderer.h"

namespace Work
{
namespace
{
constexpr auto recordNameStart = ScrambleText<16> ("Record cursor ");
constexpr auto recordNameMiddle = ScrambleText<16> (" input ");
} // namespace

InputChannelComponent::InputChannelComponent (juce::Colour stripColour, bool isMono, int firstInput, int index,
                                              int cursorIndex) :
    colour (stripColour),
    mono (isMono), inputIndex (firstInput + index)
{
    // A stereo input gets two meters, and the flag passed to each meter is true only then.
    for (int i = 0; i < (mono ? 1 : 2); ++i)
        addAndMakeVisible (meters.add (new VumeterComponent (!mono)));

    // Numbers are shown from one; cursorIndex 0 and index 2 give "Record cursor 1 input 3".
    const auto name = recordNameStart.ToString() + juce::String (cursorIndex + 1) + recordNameMiddle.ToString() +
                      juce::String (index + 1);
    // The button gets the input's absolute index (firstInput + index) and its channel count, 1 or
    // 2.
    button = std::make_unique<PunchInOutButton> (name, this, inputIndex, mono ? 1 : 2, cursorIndex);
    addAndMakeVisible (button.get());
    // The panel is cached as an image, so state changes show only through repaint, which SetArmed
    // calls.
    setBufferedToImage (true);
}

InputChannelComponent::~InputChannelComponent() { UnregisterMeters(); }

void InputChannelComponent::SetArmed (bool shouldArm)
{
    armed = shouldArm;
    repaint();
}

void InputChannelComponent::SetRecordToggle (bool on) { button->state.store (on); }

void InputChannelComponent::SetMidiLearnMode (bool enabled) { button->learnModeEnabled = enabled; }

void InputChannelComponent::RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer,
                                                    AudioDevice* device)
{
    CommandClients { midi, timer, device }.Add (button.get());

    for (auto* meter : meters)
    {
        // Meters join the timer only when a timer is given, but SetGuiTimer is always called, so a
        // null timer clears it.
        if (timer != nullptr)
            timer->AddClient (meter);

        meter->SetGuiTimer (timer);
    }
}

void InputChannelComponent::UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer,
                                                      AudioDevice* device)
{
    CommandClients { midi, timer, device }.Remove (button.get());

    for (auto* meter : meters)
    {
        if (timer != nullptr)
            timer->RemoveClient (meter);

        meter->SetGuiTimer (nullptr);
    }
}

void InputChannelComponent::RegisterMeters (MainAudio& host)
{
    // Leaving the previous host first keeps a second call from leaving meters registered twice or
    // in two hosts.
    UnregisterMeters();
    meterHost = &host;

    for (auto* meter : meters)
        host.AddInputMeter (&meter->GetState());
}

void InputChannelComponent::UnregisterMeters()
{
    // Does nothing when no host holds the meters, so the destructor and repeated calls are
    // harmless.
    if (meterHost == nullptr)
        return;

    for (auto* meter : meters)
        meterHost->RemoveInputMeter (&meter->GetState());

    meterHost = nullptr;
}

void InputChannelComponent::LayoutForSize (int s)
{
    // These fallback widths are used when there is no renderer; s = 100 gives 15 and 12. When a
    // renderer exists, it prepares its images for s and its widths replace these.
    int m0 = (int) (s * 0.15), m1 = (int) (s * 0.12);

    if (auto* renderer = VumeterRenderer::GetInstance())
    {
        renderer->PrepareImages (s);
        m0 = renderer->GetWidth (false);
        m1 = renderer->GetWidth (true);
    }

    layout = InputChannelLayout::Compute (s, mono, m0, m1);
    setSize (layout.width, layout.height);

    // This relies on Compute giving one meter rectangle for each meter the constructor made.
    for (int i = 0; i < meters.size(); ++i)
        meters[i]->setBounds (layout.meters[i]);

    button->setTopLeftPosition (layout.button.getPosition());
    button->SetButtonSize (layout.button.getWidth(), layout.button.getHeight());
}

void InputChannelComponent::paint (juce::Graphics& g)
{
    // The hole's size from the layout is cut out of the panel shape.
    g.setFillType (armed ? StripPanel::CreateArmedFill (getWidth(), getHeight()) : juce::FillType (colour));
    g.fillPath (StripPanel::CreateShape (getWidth(), getHeight(), layout.hole.getWidth(), layout.hole.getHeight()));
}
} // namespace Work
