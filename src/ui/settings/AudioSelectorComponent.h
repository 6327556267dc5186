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
    answers (AudioDevice::ServerAnswers, which never waits more than a few
    milliseconds); until then the component stays empty, and a note that names
    the server shows once the server holds things up, and the selector comes by
    itself on the tick after the answer.

    While the selector shows, a server that may have stopped answering holds it,
    as the audio device's one watch says (AudioDevice::FollowServer, which the
    status lines follow as well): it is disabled, so that it gives up the
    keyboard, and the note lies over it and takes every click, until the server
    answers again. A menu of it that is open, or opens later (a combo box opens
    its menu a message after the press), is closed on every check while held, so
    that no choice made in it reaches the device manager. The hold is checked
    every few milliseconds, so only a click in the first few block periods of a
    pause can still reach the server. */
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
    bool ShowsSelector() const noexcept { return selector != nullptr && selector->isEnabled(); }

    const juce::Label& GetNote() const noexcept { return note; }
    juce::Component* GetExtraChild() const noexcept { return extraChild.get(); }

    /** How often the hold is checked, and the server asked while no selector is made. */
    static constexpr int holdCheckMs = 10;

private:
    void timerCallback() override;
    bool MakeSelector();
    void ShowNoteWhileTheServerHoldsUp (bool doesNotAnswer);
    void Hold (bool held);
    static void CloseMenus (juce::Component& parent);
    void PlaceNote();
    void PlaceExtraChild();

    AudioDevice& audioDevice;
    int numInputs, numOutputs;
    std::unique_ptr<juce::Component> selector;
    juce::Label note;
    std::unique_ptr<juce::Component> extraChild;

    JUCE_DECLARE_NON_COPYABLE (AudioSelectorComponent)
};
} // namespace Work
