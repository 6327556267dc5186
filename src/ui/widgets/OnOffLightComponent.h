#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    A plain on/off light drawn from two images rendered per size: a bright green
    lozenge when on, a dim one when off. Draws nothing until SetLightBounds has
    rendered the images. Message thread only.
*/
class OnOffLightComponent : public juce::Component
{
public:
    OnOffLightComponent() = default;

    /** Sets the bounds and renders both images for the new size. */
    virtual void SetLightBounds (int x, int y, int width, int height);

    /** Repaints only when the state changes. */
    void SetState (bool on);
    bool GetState() const noexcept { return isOn; }

    void paint (juce::Graphics& g) override;

    const juce::Image& GetOnImage() const noexcept { return onImage; }
    const juce::Image& GetOffImage() const noexcept { return offImage; }

private:
    juce::Image onImage, offImage;
    bool isOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffLightComponent)
};
} // namespace Work
