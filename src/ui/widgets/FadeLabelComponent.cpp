/*
 * Owns a juce::Label that fills the component: SetText stamps the start time and clears finished,
 * and each GUI tick then recolours the text along the fade until it reaches the normal colour and
 * sets finished.
 */
#include "ui/widgets/FadeLabelComponent.h"

#include "core/NowMs.h"

namespace Work
{
FadeLabelComponent::FadeLabelComponent (juce::Colour highlight, juce::Colour normal, juce::Colour background,
                                        uint32_t fadeMs) :
    label (std::make_unique<juce::Label>()),
    highlightColour (highlight), normalColour (normal), backgroundColour (background), fadeTime (fadeMs)
{
    label->setEditable (false);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, normalColour);
    label->setColour (juce::Label::backgroundColourId, backgroundColour);
    addAndMakeVisible (*label);
}

FadeLabelComponent::~FadeLabelComponent() = default;

void FadeLabelComponent::SetText (const char* text)
{
    SetText (text != nullptr ? juce::String::fromUTF8 (text) : juce::String());
}

void FadeLabelComponent::SetText (const juce::String& text)
{
    // The GUI tick runs on the program's clock, so the fade starts on it too.
    startTime = juce::Time (NowMs());
    label->setText (text, juce::sendNotification);
    finished = false;
}

void FadeLabelComponent::SetJustificationType (juce::Justification justification)
{
    label->setJustificationType (justification);
}

// The font is as tall as the component, so the height sets the text size.
void FadeLabelComponent::resized()
{
    label->setBounds (getLocalBounds());
    label->setFont (juce::Font ((float) getHeight(), juce::Font::bold));
}

void FadeLabelComponent::GuiTimerCallback (const juce::Time& now, int)
{
    // finished starts true, so ticks do nothing before the first SetText.
    if (finished)
        return;

    const float elapsed = (float) (now.toMilliseconds() - startTime.toMilliseconds());
    // proportion runs from 0 to 1, highlight to normal: with a 400 ms fade, 100 ms in gives 0.25;
    // a zero fade time jumps straight to 2, so the first tick finishes the fade.
    float proportion = fadeTime > 0 ? elapsed / (float) fadeTime : 2.0f;

    if (proportion > 1.0f)
    {
        proportion = 1.0f;
        finished = true;
    }

    label->setColour (juce::Label::textColourId, highlightColour.interpolatedWith (normalColour, proportion));
}
} // namespace Work
