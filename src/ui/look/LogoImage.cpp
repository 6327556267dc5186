/*
 * Draws the program's logo into a 293 x 423 ARGB image and keeps it in the framework's image cache
 * under a fixed key. DrawLogo paints a gradient rounded background, eight coloured ring sectors
 * around an outline circle and a play triangle, the name text and a wave line. GetLogoImage tries
 * the cache first and draws only when the cache has nothing under the key.
 */
#include "ui/look/LogoImage.h"

#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto logoNameText = ScrambleText<16> ("TORNAVEL");
constexpr juce::int64 logoCacheKey = 0x746f726e6c6f676fLL;

const juce::uint32 ringColours[] = { 0xFFFF6600, 0xFF66CBFF, 0xFFFFCC00, 0xFFA351CD,
                                     0xFFCBFF66, 0xFF6600FF, 0xFFFF071E, 0xFF65CC33 };

juce::Image DrawLogo()
{
    juce::Image image (juce::Image::ARGB, logoWidth, logoHeight, true);
    juce::Graphics g (image);

    const auto bounds = image.getBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3A1012), 0.0f, 0.0f, juce::Colour (0xFF1A0001), 0.0f,
                                             bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds.reduced (2.0f), 24.0f);

    // Eight ring sectors, one per loop channel, around a centre disc.
    const auto centre = juce::Point<float> (bounds.getCentreX(), 160.0f);
    const float outer = 118.0f, inner = 74.0f;
    const float gap = 0.06f;

    for (int i = 0; i < 8; ++i)
    {
        // Each sector covers an eighth of the circle, less a 0.06 rad gap at each end. Sector 0
        // therefore runs from 0.06 to about 0.725 rad, measured clockwise from twelve o'clock.
        const float start = juce::MathConstants<float>::twoPi * (float) i / 8.0f + gap;
        const float end = juce::MathConstants<float>::twoPi * (float) (i + 1) / 8.0f - gap;

        juce::Path sector;
        sector.addPieSegment (centre.x - outer, centre.y - outer, 2.0f * outer, 2.0f * outer, start, end,
                              inner / outer);
        g.setColour (juce::Colour (ringColours[i]));
        g.fillPath (sector);
    }

    g.setColour (juce::Colour (0xFFDFB4B4));
    g.drawEllipse (centre.x - inner + 8.0f, centre.y - inner + 8.0f, 2.0f * (inner - 8.0f), 2.0f * (inner - 8.0f),
                   3.0f);

    // A play arrow in the middle of the ring.
    juce::Path arrow;
    arrow.addTriangle (centre.x - 22.0f, centre.y - 30.0f, centre.x - 22.0f, centre.y + 30.0f, centre.x + 32.0f,
                       centre.y);
    g.setColour (juce::Colour (0xFFFFFF00));
    g.fillPath (arrow);

    g.setColour (juce::Colour (0xFFDFB4B4));
    g.setFont (juce::Font (46.0f, juce::Font::bold));
    g.drawFittedText (logoNameText.ToString(), 10, 298, logoWidth - 20, 56, juce::Justification::centred, 1);

    // A thin wave line under the name (left in the part the logo component hides).
    juce::Path wave;
    wave.startNewSubPath (30.0f, 396.0f);
    // The wave is sampled every 3 px from x = 30 to logoWidth - 30. It swings 10 px either side of
    // y = 396, with one period about every 78.5 px (2 pi / 0.08).
    for (int x = 30; x <= logoWidth - 30; x += 3)
        wave.lineTo ((float) x, 396.0f + 10.0f * std::sin ((float) x * 0.08f));
    g.setColour (juce::Colour (0xFF66CBFF));
    g.strokePath (wave, juce::PathStrokeType (2.0f));

    return image;
}
} // namespace

juce::Image GetLogoImage()
{
    // A null image means nothing is cached under the key. In that case the logo is drawn and added
    // to the cache again.
    auto image = juce::ImageCache::getFromHashCode (logoCacheKey);

    if (image.isNull())
    {
        image = DrawLogo();
        juce::ImageCache::addImageToCache (image, logoCacheKey);
    }

    return image;
}
} // namespace Work
