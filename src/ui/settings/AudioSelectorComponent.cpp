#include "ui/settings/AudioSelectorComponent.h"

#include "core/ScrambledText.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/ServerAnswerWatch.h"

namespace Work
{
namespace
{
constexpr auto noAnswerNote =
    ScrambleText<128> ("The audio server (JACK) does not answer: the audio device can be chosen here once it goes on.");
constexpr int noteHeight = 60;
} // namespace

AudioSelectorComponent::AudioSelectorComponent (AudioDevice& device, int inputs, int outputs, juce::Component* extra) :
    audioDevice (device), numInputs (inputs), numOutputs (outputs), extraChild (extra)
{
    note.setText (noAnswerNote.ToString(), juce::dontSendNotification);
    note.setJustificationType (juce::Justification::topLeft);
    note.setColour (juce::Label::backgroundColourId, juce::Colours::lightgrey.withAlpha (0.85f));
    addChildComponent (note);

    if (!MakeSelector())
        ShowNoteWhileTheServerHoldsUp (audioDevice.FollowServer());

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

bool AudioSelectorComponent::MakeSelector()
{
    if (!audioDevice.ServerAnswers())
        return false;

    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (audioDevice.GetDeviceManager(), 0, numInputs, 0,
                                                                     numOutputs, true, true, true, false);
    addAndMakeVisible (*selector);
    note.setVisible (false);
    return true;
}

void AudioSelectorComponent::timerCallback()
{
    const bool doesNotAnswer = audioDevice.FollowServer();

    if (selector != nullptr)
    {
        Hold (doesNotAnswer);
        return;
    }

    // An answer holds for a moment after its check returned, so the tick after the
    // return makes the selector; meanwhile one check at a time.
    if (!audioDevice.IsBusy() && MakeSelector())
        resized();
    else
        ShowNoteWhileTheServerHoldsUp (doesNotAnswer);
}

void AudioSelectorComponent::ShowNoteWhileTheServerHoldsUp (bool doesNotAnswer)
{
    // The check the selector waits for may ask a server that no running device
    // needs (a JACK server while an ALSA device plays): it holds the selector up
    // all the same.
    note.setVisible (doesNotAnswer || audioDevice.CheckWaitsMs() >= ServerAnswerWatch::slowCheckMs);
}

void AudioSelectorComponent::Hold (bool held)
{
    // A menu of the selector that is open would still choose a device; a combo box
    // opens its menu a message after the press, so one may open after the hold
    // began: it is closed on the next check.
    if (held)
        CloseMenus (*selector);

    if (selector->isEnabled() != held)
        return;

    selector->setEnabled (!held);
    note.setVisible (held);
    PlaceNote();
    note.toFront (false);
}

void AudioSelectorComponent::CloseMenus (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box->isPopupActive())
            box->hidePopup();

        CloseMenus (*child);
    }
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
