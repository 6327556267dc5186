#pragma once

#include "engine/audio/ServerAnswerWatch.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace Work
{
class AudioDevice;

/** The audio tab of the options dialog: the framework's device selector on the
    program's audio device, with an optional component below it. The selector fits
    its own height to the rows it shows; the extra child stays below them.

    The selector scans the device types as it is made, and changes the device
    itself when the user chooses one; either waits for an audio server for as long
    as the server does not answer. So the selector is made only once the server
    has answered within about a second (AudioDevice::ServerAnswers); otherwise a
    note that names the server takes its place, and the server is asked again,
    quietly, until it answers and the selector comes by itself.

    While the selector shows, a server that may have stopped answering
    (ServerAnswerWatch) holds it: it is disabled, so that it gives up the
    keyboard, and the note lies over it and takes every click (an open menu of it
    is closed), until the server answers again. The hold is checked every few
    milliseconds, so only a click in the first few block periods of a pause can
    still reach the server. */
class AudioSelectorComponent : public juce::Component, private juce::Timer
{
public:
    /** extraChild may be null; it is owned from here on. */
    AudioSelectorComponent (AudioDevice& device, int numInputs, int numOutputs, juce::Component* extraChild);
    ~AudioSelectorComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    /** The height at which every row of the selector shows above the extra child;
        it follows the device type shown, whose rows differ. */
    int GetMinimumHeight();

    /** The selector, or the note while no selector was made. */
    juce::Component& GetSelector() noexcept { return selector != nullptr ? *selector : note; }

    /** The selector is made and not held: a click on it reaches the device manager. */
    bool ShowsSelector() const noexcept { return selector != nullptr && !serverWatch.DoesNotAnswer(); }

    const juce::Label& GetNote() const noexcept { return note; }
    juce::Component* GetExtraChild() const noexcept { return extraChild.get(); }

    /** How often the hold is checked, and the server asked while no selector is made. */
    static constexpr int holdCheckMs = 10;
    static constexpr int askAgainMs = 250;

private:
    void timerCallback() override;
    bool MakeSelectorOnceTheServerAnswers (int waitMs);
    void Hold (bool held);
    void PlaceNote();
    void PlaceExtraChild();

    AudioDevice& audioDevice;
    int numInputs, numOutputs;
    std::unique_ptr<juce::Component> selector;
    juce::Label note;
    ServerAnswerWatch serverWatch;
    uint32_t lastAskMs = 0;
    std::unique_ptr<juce::Component> extraChild;

    JUCE_DECLARE_NON_COPYABLE (AudioSelectorComponent)
};
} // namespace Work
