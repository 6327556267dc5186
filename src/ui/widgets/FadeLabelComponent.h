#pragma once

#include "core/GuiTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace Work
{
/**
    A one-line text that appears in the highlight colour and fades to the normal
    colour over the fade time, recoloured on every GUI tick until it has settled.
    The owner registers it with its GUI timer. Message thread only.
*/
class FadeLabelComponent : public juce::Component, public GuiTimerClient
{
public:
    FadeLabelComponent (juce::Colour highlight, juce::Colour normal, juce::Colour background, uint32_t fadeMs);
    ~FadeLabelComponent() override;

    /** Shows the text (null clears it) and restarts the fade from the highlight
        colour; the colour changes from the next tick on. */
    void SetText (const char* text);
    void SetText (const juce::String& text);

    void SetJustificationType (juce::Justification justification);

    void resized() override;

    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

    juce::Label& GetLabel() noexcept { return *label; }
    bool IsFinished() const noexcept { return finished; }

private:
    std::unique_ptr<juce::Label> label;
    juce::Colour highlightColour, normalColour, backgroundColour;
    uint32_t fadeTime;
    juce::Time startTime;
    bool finished = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeLabelComponent)
};
} // namespace Work
