/*
 * Wraps the framework's audio device selector for the device's manager, with an optional extra
 * component shown below it. The component takes over the extra component through extraChild and
 * lays both out in resized.
 */
#include "ui/app/AudioSelectorComponent.h"

#include "engine/audio/AudioDevice.h"

namespace Work
{
AudioSelectorComponent::AudioSelectorComponent (AudioDevice& device, int numInputs, int numOutputs,
                                                juce::Component* extra) :
    audioDevice (device),
    extraChild (extra)
{
    // The arguments are: input channels 0 to numInputs, output channels 0 to numOutputs, MIDI
    // inputs and MIDI output shown, channels as stereo pairs, and advanced options not hidden
    // behind a button.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (audioDevice.GetDeviceManager(), 0, numInputs, 0,
                                                                     numOutputs, true, true, true, false);
    addAndMakeVisible (*selector);

    if (extraChild != nullptr)
        addAndMakeVisible (*extraChild);

    setSize (600, 400);
}

AudioSelectorComponent::~AudioSelectorComponent()
{
    // The selector is released before the extra child, in this explicit order.
    selector.reset();
    extraChild.reset();
}

void AudioSelectorComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::lightgrey); }

void AudioSelectorComponent::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (extraChild == nullptr)
    {
        selector->setBounds (8, 8, w - 16, h - 16);
        return;
    }

    // With an extra child, 116 pixels are kept free. With h = 400, the selector covers y 8 to 292
    // and the extra covers y 292 to 392, leaving an 8-pixel margin.
    selector->setBounds (8, 8, w - 16, h - 116);
    extraChild->setBounds (8, h - 108, w - 16, 100);
}
} // namespace Work
