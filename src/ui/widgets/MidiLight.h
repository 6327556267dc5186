#pragma once

#include "core/AsyncCommandsManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    A lozenge-shaped light that shows the on colour and fades back to the off colour
    over 0.6 s.

    Event mode: Notify, on the MIDI input thread, pushes into a ring that Update
    empties on the GUI tick; every event restarts the fade. State mode: the light
    follows a requested on/off state, lit while on and fading out after it turns off.
    Everything but Notify runs on the message thread.
*/
class MidiLight : public juce::Component
{
public:
    explicit MidiLight (bool stateMode);

    /** MIDI input thread: one event; lost when 63 are already waiting. */
    void Notify() noexcept { eventRing.RegisterCommand (0.0); }

    /** State mode: the state to show from the next Update on. */
    void SetRequestedState (bool on) noexcept { requestedState = on; }

    /** Every GUI tick, with the tick's time. */
    void Update (const juce::Time& now);

    void paint (juce::Graphics& g) override;

    juce::Colour GetCurrentColour() const noexcept { return currentColour; }
    bool IsFading() const noexcept { return fading; }

private:
    juce::Colour currentColour;
    const juce::Colour onColour;
    const juce::Colour offColour;
    const float fadeTime = 0.6f;
    AsyncCommandsManager<double> eventRing { 64 };
    juce::Time lastEventTime;
    bool fading = false;
    const bool stateMode;
    bool shownState = false;
    bool requestedState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLight)
};
} // namespace Work
