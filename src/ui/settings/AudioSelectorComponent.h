#pragma once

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
    note that the server does not answer takes its place. While the tab is open, a
    server that stops answering gives way to the note as well: blocks of the
    running device that stay away for half a second, or a check of the audio host
    that waits (its tries while no device runs), are noticed on a timer within
    about a second. Only a choice made in the instant before that can still wait
    for the server. */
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

    /** The selector, or the note in its place. */
    juce::Component& GetSelector() noexcept { return *selector; }
    bool ShowsSelector() const noexcept { return showsSelector; }
    juce::Component* GetExtraChild() const noexcept { return extraChild.get(); }

    /** How long the running device's blocks may stay away before the server
        counts as not answering; above any block period (8192 samples at 22.05 kHz
        take 372 ms). */
    static constexpr int quietBlocksMs = 500;

private:
    void timerCallback() override;
    void ShowNote();
    void PlaceExtraChild();

    AudioDevice& audioDevice;
    std::unique_ptr<juce::Component> selector;
    bool showsSelector = false;
    std::unique_ptr<juce::Component> extraChild;

    JUCE_DECLARE_NON_COPYABLE (AudioSelectorComponent)
};
} // namespace Work
