#include "ui/settings/AudioSelectorComponent.h"

#include "engine/audio/AudioDevice.h"
#include "core/NowMs.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto noAnswerNote = ScrambleText<128> (
    "The audio server (JACK) does not answer: the audio device can be chosen here once it goes on.");
constexpr int noteHeight = 60;
} // namespace

AudioSelectorComponent::AudioSelectorComponent (AudioDevice& device, int inputs, int outputs,
                                                juce::Component* extra) :
    audioDevice (device),
    numInputs (inputs),
    numOutputs (outputs),
    extraChild (extra)
{
    note.setText (noAnswerNote.ToString(), juce::dontSendNotification);
    note.setJustificationType (juce::Justification::topLeft);
    note.setColour (juce::Label::backgroundColourId, juce::Colours::lightgrey.withAlpha (0.85f));
    addChildComponent (note);

    if (!MakeSelectorOnceTheServerAnswers (AudioDevice::answerWaitMs))
        note.setVisible (true);

    if (extraChild != nullptr)
        addAndMakeVisible (*extraChild);

    setSize (600, 400);
    startTimer (holdCheckMs);
}

AudioSelectorComponent::~AudioSelectorComponent()
{
    stopTimer();
    selector.reset();
    extraChild.reset();
}

bool AudioSelectorComponent::MakeSelectorOnceTheServerAnswers (int waitMs)
{
    if (!audioDevice.ServerAnswers (waitMs))
        return false;

    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (audioDevice.GetDeviceManager(), 0, numInputs, 0,
                                                                     numOutputs, true, true, true, false);
    addAndMakeVisible (*selector);
    note.setVisible (false);
    return true;
}

void AudioSelectorComponent::timerCallback()
{
    if (selector != nullptr)
    {
        Hold (serverWatch.Update (audioDevice.IsBusy(), audioDevice.ServerBlocksMissingMs(),
                                  audioDevice.GetBlockPeriodMs(), NowMs()));
        return;
    }

    // A check that still waits tells nothing new; one at a time, a few times a second.
    const auto now = juce::Time::getMillisecondCounter();

    if (audioDevice.IsBusy() || now - lastAskMs < (uint32_t) askAgainMs)
        return;

    lastAskMs = now;

    if (MakeSelectorOnceTheServerAnswers (0))
        resized();
}

void AudioSelectorComponent::Hold (bool held)
{
    if (selector->isEnabled() != held)
        return;

    // A menu of the selector that is open would still choose a device.
    if (held)
        juce::PopupMenu::dismissAllActiveMenus();

    selector->setEnabled (!held);
    note.setVisible (held);
    PlaceNote();
    note.toFront (false);
}

void AudioSelectorComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colours::lightgrey); }

void AudioSelectorComponent::resized()
{
    const auto w = getWidth(), h = getHeight();

    const int room = juce::jmax (0, extraChild == nullptr ? h - 16 : h - 116);

    if (selector != nullptr)
        selector->setBounds (8, 8, w - 16, room);
    else
        note.setBounds (8, 8, w - 16, juce::jmin (room, noteHeight));

    PlaceNote();

    if (extraChild != nullptr)
        PlaceExtraChild();
}

void AudioSelectorComponent::PlaceNote()
{
    // Over a held selector the note covers it whole, so that it takes every click.
    if (selector != nullptr)
        note.setBounds (selector->getBounds());
}

void AudioSelectorComponent::childBoundsChanged (juce::Component* child)
{
    // The selector changes its height itself when another device type is chosen.
    if (child != selector.get())
        return;

    PlaceNote();

    if (extraChild != nullptr)
        PlaceExtraChild();
}

void AudioSelectorComponent::PlaceExtraChild()
{
    // In a component too short for both, the child goes below the selector's rows
    // (and partly out of sight) rather than over them.
    const int y = juce::jmax (getHeight() - 108, GetSelector().getBottom() + 8);
    extraChild->setBounds (8, y, getWidth() - 16, 100);
}

int AudioSelectorComponent::GetMinimumHeight()
{
    // Given room enough, the selector shrinks to the height of all its rows.
    int rows = noteHeight;

    if (selector != nullptr)
    {
        selector->setBounds (8, 8, getWidth() - 16, 3000);
        rows = selector->getHeight();
        resized();
    }

    return 8 + rows + (extraChild != nullptr ? 116 : 8);
}
} // namespace Work
