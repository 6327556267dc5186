#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/** The effect button of a mix-bus strip: any press tells that effects are not
    available; it changes nothing. */
class EffectButton : public juce::Component
{
public:
    explicit EffectButton (int busIndex);

    void UpdateName();
    const juce::String& GetLabel() const noexcept { return label; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    juce::String label;
    int busIndex;

    JUCE_DECLARE_NON_COPYABLE (EffectButton)
};
} // namespace Work
