#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Work
{
/**
    Draws every level meter from lit and unlit bar images rendered once per meter
    height, in two widths: style 0 (wide, 0.15 of the height) and style 1 (narrow,
    0.12). A bar copies the unlit image's rows above the level and the lit image's
    rows from the level down, plus one lit row for the held peak.

    One instance, created with the GUI singletons. Message thread only.
*/
class VumeterRenderer
{
public:
    /** Rows lit for a level in a bar of the given height: none below floorDb, all
        above 0 dB, linear in between. */
    static int PixelsFor (float db, int height, float floorDb) noexcept;

    /** Allocates the instance; it stays null when that fails. */
    static void Create();
    static void Destroy();
    static VumeterRenderer* GetInstance() noexcept { return Instance; }

    static VumeterRenderer* Instance;

    /** Renders the images for meters of height h; nothing when h is unchanged. */
    void PrepareImages (int h);

    void DrawMeter (juce::Graphics& g, bool style, float levelDb, float peakDb) const;

    int GetWidth (bool style) const noexcept { return style ? widthStyle1 : widthStyle0; }
    int GetHeight() const noexcept { return height; }
    float GetFloorDb() const noexcept { return floorDb; }
    const juce::Image& GetLitImage (bool style) const noexcept { return style ? litStyle1 : litStyle0; }
    const juce::Image& GetUnlitImage (bool style) const noexcept { return style ? unlitStyle1 : unlitStyle0; }

private:
    juce::Image RenderBar (int width, bool lit) const;

    int32_t widthStyle0 = 0, widthStyle1 = 0, height = 0;
    float floorDb = -72.0f;
    juce::Image litStyle0, unlitStyle0, litStyle1, unlitStyle1;
};
} // namespace Work
