#pragma once

#include "midi/MidiGuiManager.h"
#include "ui/widgets/MidiLight.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    The main view's MIDI panel: a heading and two captioned lights, MIDI in (lit
    by every incoming message that is not ignored) and MIDI out (a state light that
    nothing in the program turns on). The dispatch manager calls
    MidiInputNotification on the MIDI input thread; the main view calls Update on
    every GUI tick and LayoutForHeight from its layout.
*/
class MidiComponent : public juce::Component, public MidiCommands::MidiGuiManager::MidiInputCallbackNotificationClient
{
public:
    MidiComponent();

    /** MIDI input thread. */
    void MidiInputNotification() override { inputLight.Notify(); }

    void Update (const juce::Time& now);

    /** Sizes the panel to (H / 3, H) and places its children. */
    void LayoutForHeight (int height);

    void paint (juce::Graphics& g) override;

    MidiLight& GetInputLight() noexcept { return inputLight; }
    MidiLight& GetOutputLight() noexcept { return outputLight; }
    const juce::Label& GetHeading() const noexcept { return heading; }
    const juce::Label& GetInputCaption() const noexcept { return inputCaption; }
    const juce::Label& GetOutputCaption() const noexcept { return outputCaption; }

private:
    MidiLight inputLight { false };
    MidiLight outputLight { true };
    juce::Label heading, inputCaption, outputCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiComponent)
};
} // namespace Work
