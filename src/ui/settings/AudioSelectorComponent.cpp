#include "ui/settings/AudioSelectorComponent.h"

#include "engine/audio/AudioDevice.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto noAnswerNote = ScrambleText<128> (
    "The audio server does not answer. Open the options again once it goes on to choose the audio device.");
constexpr int noteHeight = 60;
constexpr int checkIntervalMs = 100;
} // namespace

AudioSelectorComponent::AudioSelectorComponent (AudioDevice& device, int numInputs, int numOutputs,
                                                juce::Component* extra) :
    audioDevice (device),
    extraChild (extra)
{
    if (audioDevice.ServerAnswers())
    {
        selector = std::make_unique<juce::AudioDeviceSelectorComponent> (audioDevice.GetDeviceManager(), 0, numInputs,
                                                                         0, numOutputs, true, true, true, false);
        showsSelector = true;
        addAndMakeVisible (*selector);
        startTimer (checkIntervalMs);
    }
    else
    {
        ShowNote();
    }

    if (extraChild != nullptr)
        addAndMakeVisible (*extraChild);

    setSize (600, 400);
}

AudioSelectorComponent::~AudioSelectorComponent()
{
    stopTimer();
    selector.reset();
    extraChild.reset();
}

void AudioSelectorComponent::timerCallback()
{
    if (!audioDevice.IsBusy() && !audioDevice.ServerBlocksMissingFor (quietBlocksMs))
        return;

    stopTimer();
    ShowNote();
    resized();
}

void AudioSelectorComponent::ShowNote()
{
    selector = std::make_unique<juce::Label> (juce::String(), noAnswerNote.ToString());
    showsSelector = false;
    addAndMakeVisible (*selector);
}

void AudioSelectorComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::lightgrey); }

void AudioSelectorComponent::resized()
{
    const auto w = getWidth(), h = getHeight();

    const int room = juce::jmax (0, extraChild == nullptr ? h - 16 : h - 116);
    selector->setBounds (8, 8, w - 16, showsSelector ? room : juce::jmin (room, noteHeight));

    if (extraChild == nullptr)
        return;

    PlaceExtraChild();
}

void AudioSelectorComponent::childBoundsChanged (juce::Component* child)
{
    // The selector changes its height itself when another device type is chosen.
    if (child == selector.get() && extraChild != nullptr)
        PlaceExtraChild();
}

void AudioSelectorComponent::PlaceExtraChild()
{
    // In a component too short for both, the child goes below the selector's rows
    // (and partly out of sight) rather than over them.
    const int y = juce::jmax (getHeight() - 108, selector->getBottom() + 8);
    extraChild->setBounds (8, y, getWidth() - 16, 100);
}

int AudioSelectorComponent::GetMinimumHeight()
{
    // Given room enough, the selector shrinks to the height of all its rows.
    int rows = noteHeight;

    if (showsSelector)
    {
        selector->setBounds (8, 8, getWidth() - 16, 3000);
        rows = selector->getHeight();
        resized();
    }

    return 8 + rows + (extraChild != nullptr ? 116 : 8);
}
} // namespace Work
