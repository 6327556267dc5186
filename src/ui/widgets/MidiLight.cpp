/*
 * Drives a light that jumps to the on colour and fades to the off colour over fadeTime seconds. In
 * event mode Update empties the ring that Notify fills and restarts the fade when any event was
 * waiting; in state mode it compares the requested state with the shown one. Both modes then share
 * one fade step, which sets currentColour and repaints, and paint only draws currentColour.
 */
#include "ui/widgets/MidiLight.h"

#include "core/NowMs.h"
#include "ui/look/ColourScheme.h"

namespace Work
{
MidiLight::MidiLight (bool stateModeToUse) :
    currentColour (SchemeColour (ColourScheme::normal)), onColour (0xFFFFFF00),
    offColour (SchemeColour (ColourScheme::normal)), lastEventTime (NowMs()), stateMode (stateModeToUse)
{
}

void MidiLight::Update (const juce::Time& now)
{
    if (stateMode)
    {
        if (requestedState != shownState)
        {
            if (requestedState)
            {
                // Turning on cancels a running fade, so the light stays fully lit until the state
                // turns off.
                fading = false;
                currentColour = onColour;
                repaint();
            }
            else
            {
                fading = true;
                // The fade starts at the tick that first sees the off state, not at the moment it
                // was requested.
                lastEventTime = now;
            }

            shownState = requestedState;
        }
    }
    else
    {
        bool any = false;

        // Empties every waiting event; only whether one arrived matters, so a burst restarts the
        // fade once.
        while (eventRing.GetNextCommand() != nullptr)
            any = true;

        if (any)
        {
            lastEventTime = now;
            fading = true;
        }
    }

    if (!fading)
        return;

    // Fade progress: 0.3 s after the event, 300 / (1000 * 0.6) = 0.5, halfway between on and off.
    const float t = (float) (now.toMilliseconds() - lastEventTime.toMilliseconds()) / (1000.0f * fadeTime);

    // A tick time earlier than the event time keeps the full on colour.
    if (t < 0.0f)
    {
        currentColour = onColour;
    }
    else if (t > 1.0f)
    {
        fading = false;
        currentColour = offColour;
    }
    else
    {
        currentColour = onColour.interpolatedWith (offColour, t);
    }

    repaint();
}

void MidiLight::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    juce::LookAndFeel_V2::drawGlassLozenge (g, 0.0f, 0.0f, w, (float) getHeight(), currentColour, 0.0f, w * 0.5f, false,
                                            false, false, false);
}
} // namespace Work
