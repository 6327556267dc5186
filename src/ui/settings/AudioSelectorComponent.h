#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace Work
{
class AudioDevice;

/** The audio tab of the options dialog: the framework's device selector on the
    program's audio device, with an optional component below it. The selector fits
    its own height to the rows it shows; the extra child stays below them.

    The selector scans the device types as it is made, which waits for an audio
    server for as long as the server does not answer. So the device types are
    scanned first on the audio device's call thread, for a second at most; when
    that scan does not return, or another device call still runs, a note that the
    server does not answer takes the selector's place. */
class AudioSelectorComponent : public juce::Component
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

private:
    void PlaceExtraChild();

    AudioDevice& audioDevice;
    std::unique_ptr<juce::Component> selector;
    bool showsSelector = false;
    std::unique_ptr<juce::Component> extraChild;

    JUCE_DECLARE_NON_COPYABLE (AudioSelectorComponent)
};
} // namespace Work
