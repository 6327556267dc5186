/*
 * Holds one shared renderer that renders lit and unlit bar images for two bar widths and draws
 * meters by copying slices of them. PrepareImages re-renders all four images only when the height
 * changes, using widths of 15 % and 12 % of the height. DrawMeter draws nothing until that has run
 * with a positive height. PixelsFor maps dB linearly from floorDb up to 0 onto the bar height, and
 * the meter components use it for their row maths.
 */
#include "ui/widgets/VumeterRenderer.h"

#include "core/MemorySystem.h"
#include "ui/look/ColourScheme.h"

namespace Work
{
VumeterRenderer* VumeterRenderer::Instance = nullptr;

int VumeterRenderer::PixelsFor (float db, int barHeight, float floor) noexcept
{
    // A value below the floor, or NaN, shows no bar.
    if (!(db >= floor)) // also catches NaN
        return 0;

    if (db > 0.0f)
        return barHeight;

    // With a floor of -72 and a 100-pixel bar, -18 dB gives 54 * 100 / 72 = 75 pixels, truncated.
    return (int) ((db - floor) * (float) barHeight / -floor);
}

void VumeterRenderer::Create()
{
    // Repeated calls keep the existing instance.
    if (Instance == nullptr)
        Instance = MemorySystem::New<VumeterRenderer>();
}

void VumeterRenderer::Destroy()
{
    MemorySystem::Delete (Instance);
    // Cleared so that Create can build a new instance afterwards.
    Instance = nullptr;
}

void VumeterRenderer::PrepareImages (int h)
{
    // At the same height the images are already current.
    if (h == height)
        return;

    // A 200-pixel height gives bars 30 and 24 pixels wide.
    widthStyle0 = (int) ((float) h * 0.15f);
    widthStyle1 = (int) ((float) h * 0.12f);
    height = h;
    // height is set before RenderBar runs, because RenderBar sizes each image from it.
    litStyle0 = RenderBar (widthStyle0, true);
    unlitStyle0 = RenderBar (widthStyle0, false);
    litStyle1 = RenderBar (widthStyle1, true);
    unlitStyle1 = RenderBar (widthStyle1, false);
}

juce::Image VumeterRenderer::RenderBar (int width, bool lit) const
{
    if (width <= 0 || height <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (SchemeColour (ColourScheme::background));

    const auto w = (float) width, h = (float) height;

    if (lit)
    {
        // A dB mark's gradient position is its top row divided by the height, so 0 is the top.
        auto proportion = [this] (float db) { return (double) (height - PixelsFor (db, height, floorDb)) / height; };

        juce::ColourGradient gradient (juce::Colour (0xFFFF0000), 0.0f, 0.0f, juce::Colour (0xFF006400), 0.0f, h,
                                       false);
        gradient.addColour (proportion (-3.0f), juce::Colour (0xFFFF0000));
        gradient.addColour (proportion (-9.0f), juce::Colour (0xFFFFA500));
        gradient.addColour (proportion (-15.0f), juce::Colour (0xFFFFFF00));
        gradient.addColour (0.8, juce::Colour (0xFF008000));
        g.setGradientFill (gradient);
    }
    else
    {
        const auto normal = SchemeColour (ColourScheme::normal);
        g.setGradientFill (juce::ColourGradient (normal.overlaidWith (juce::Colours::black.withAlpha (0.25f)), 0.0f,
                                                 0.0f, normal.overlaidWith (juce::Colour (0x14000000)), w, 0.0f,
                                                 false));
    }

    g.fillRoundedRectangle (0.0f, 0.0f, w, h, w / 3.0f);
    return image;
}

void VumeterRenderer::DrawMeter (juce::Graphics& g, bool style, float levelDb, float peakDb) const
{
    const int width = GetWidth (style);
    const auto& litImage = GetLitImage (style);
    const auto& unlitImage = GetUnlitImage (style);

    if (width <= 0 || height <= 0 || !litImage.isValid())
        return;

    // Rows count from the top, so a quiet level gives a large yLevel.
    const int yLevel = height - PixelsFor (levelDb, height, floorDb);
    const int yPeak = height - PixelsFor (peakDb, height, floorDb);

    // The unlit slice covers the rows above the level and the lit slice covers the level down to
    // the bottom; each is copied from the same rows of its source image.
    if (yLevel > 0)
        g.drawImage (unlitImage, 0, 0, width, yLevel, 0, 0, width, yLevel);

    if (yLevel < height)
        g.drawImage (litImage, 0, yLevel, width, height - yLevel, 0, yLevel, width, height - yLevel);

    // The peak row is drawn only when it sits more than two rows above the bar top, so it stays
    // apart from the bar.
    if (yPeak < yLevel - 2)
        g.drawImage (litImage, 0, yPeak, width, 1, 0, yPeak, width, 1);
}
} // namespace Work
