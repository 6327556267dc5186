/*
 * Renders an on image and an off image for the light's current size and paints whichever one
 * matches isOn. SetLightBounds must run before anything shows, because paint skips invalid images,
 * and again after every resize, because the images have a fixed size. SetState only records the
 * state and repaints on a real change.
 */
#include "ui/widgets/OnOffLightComponent.h"

#include "ui/look/ColourScheme.h"

namespace Work
{
namespace
{
juce::Image RenderLight (int w, int h, const juce::ColourGradient& gradient)
{
    // The image is filled with the background first, so the corners outside the rounded rectangle
    // match the panel.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (SchemeColour (ColourScheme::background));

    // Integer division comes first: a 20 x 10 light gets 10 / 3 = 3, so the corner radius is 3.0.
    const auto corner = (float) (juce::jmin (w, h) / 3);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);
    return image;
}
} // namespace

void OnOffLightComponent::SetLightBounds (int x, int y, int width, int height)
{
    setBounds (x, y, width, height);

    if (width <= 0 || height <= 0)
    {
        // A zero or negative size leaves both images invalid, so paint draws nothing.
        onImage = offImage = {};
        return;
    }

    const juce::Colour green (0xFF008000), yellow (0xFFFFFF00);
    const auto background = SchemeColour (ColourScheme::background);
    // The radial gradients centre a third of the way in from the top left, and reach their outer
    // colour at the corner (0, 0).
    const float cx = (float) width / 3.0f, cy = (float) height / 3.0f;

    juce::ColourGradient on (green.interpolatedWith (yellow, 0.8f), cx, cy, green, 0.0f, 0.0f, true);
    on.addColour (0.5, green.interpolatedWith (yellow, 0.2f));
    onImage = RenderLight (width, height, on);

    const juce::ColourGradient off (green.interpolatedWith (background, 0.3f), cx, cy,
                                    green.interpolatedWith (background, 0.5f), 0.0f, 0.0f, true);
    offImage = RenderLight (width, height, off);
    // New images need a repaint even when the bounds did not change.
    repaint();
}

void OnOffLightComponent::SetState (bool on)
{
    if (on == isOn)
        return;

    isOn = on;
    repaint();
}

void OnOffLightComponent::paint (juce::Graphics& g)
{
    const auto& image = isOn ? onImage : offImage;

    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}
} // namespace Work
