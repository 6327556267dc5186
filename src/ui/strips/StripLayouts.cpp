/*
 * Computes pixel geometry for the loop, input and mix-bus strips from the button size s and two
 * meter widths: m0, used for mono meters and volume sliders, and m1, used for stereo meters.
 * LoopChannelLayout::Compute is the base geometry. InputChannelLayout reuses its strip width, and
 * MixBusLayout copies width, height, meter row and pan slot from a given loop layout so strips
 * line up.
 */
#include "ui/strips/StripLayouts.h"

namespace Work
{
namespace
{
int Scaled (int s, double factor) noexcept { return (int) (s * factor); }

juce::Rectangle<int> Centred (int width, int height, int w, int h) noexcept
{
    return { (width - w) / 2, (height - h) / 2, w, h };
}

/** Two meters of width m with a gap between them, centred in the strip. */
void PlacePair (juce::Rectangle<int> (&meters)[2], int width, int y, int m, int gap, int s) noexcept
{
    const int x0 = (width - 2 * m - gap) / 2;
    meters[0] = { x0, y, m, s };
    meters[1] = { x0 + m + gap, y, m, s };
}
} // namespace

int LoopChannelLayout::StripWidth (int s) noexcept
{
    const int w = Scaled (s, 0.75);
    // Rounds the width up to even: s = 50 gives 37, then 38.
    return w + (w & 1);
}

LoopChannelLayout LoopChannelLayout::Compute (int s, bool mono, bool withVolume, bool withPan, int busCount, int m0,
                                              int m1)
{
    LoopChannelLayout l;
    const int a = Scaled (s, 0.1), b = Scaled (s, 0.24), p = Scaled (s, 0.3);
    // Two or more buses need ceil(count / 2) selector rows, for example 3 buses give 2 rows. A
    // single bus gets no selectors.
    const int rows = busCount > 1 ? (busCount + 1) / 2 : 0;
    const int busBand = (b + a) * rows;

    l.width = StripWidth (s);
    // Example with s = 100, one bus and pan: a = 10, b = 24, p = 30, height 274, width 76. The
    // hole is 214 high, the pan slider sits at y 40 and the meters start at y 100.
    l.height = b + s + 2 * p + 3 * a + busBand + (withPan ? a + s / 2 : 0);

    const int holeWidth = Scaled (l.width, 0.78);
    int holeHeight = b + s + 3 * a + busBand;
    int y = p + a + busBand;

    if (withPan)
    {
        l.panSlider = { (l.width - s / 2) / 2, y, s / 2, s / 2 };
        holeHeight += s / 2 + a;
        y += s / 2 + a;
    }

    l.hole = Centred (l.width, l.height, holeWidth, holeHeight);
    l.meterCount = mono ? 1 : 2;

    if (mono && withVolume)
    {
        // Three equal gaps around and between the meter and the slider inside the hole. The slider
        // reaches s/20 above and below the meter.
        const int free = (holeWidth - m0 - m0) / 3;
        const int x = l.hole.getX() + free;
        l.meters[0] = { x, y, m0, s };
        l.volumeSlider = { x + m0 + free, y - s / 20, m0, s + s / 10 };
    }
    else if (mono)
    {
        l.meters[0] = { (l.width - m0) / 2, y, m0, s };
    }
    else if (withVolume)
    {
        // A stereo strip with volume splits the free hole width into four equal gaps: meter,
        // slider, meter.
        const int quarter = (holeWidth - m0 - 2 * m1) / 4;
        const int x = l.hole.getX() + quarter;
        l.meters[0] = { x, y, m1, s };
        l.volumeSlider = { x + m1 + quarter, y, m0, s };
        l.meters[1] = { l.volumeSlider.getRight() + quarter, y, m1, s };
    }
    else
    {
        PlacePair (l.meters, l.width, y, m1, Scaled (l.width, 0.18), s);
    }

    const int buttonsY = y + s + a;
    // Mute ends at 0.48 of the width and solo starts at 0.52, leaving a small gap centred on the
    // strip.
    const int muteX = Scaled (l.width, 0.48) - b;
    const int soloX = Scaled (l.width, 0.52);
    l.mute = { muteX, buttonsY, b, b };
    l.solo = { soloX, buttonsY, b, b };

    // The selectors fill the band above the controls in the columns of the mute and
    // solo buttons; with an odd count the first one sits alone in the middle.
    if (rows > 0)
    {
        const int top = p + a;
        const int skipped = (busCount & 1) != 0 ? 1 : 0;

        for (int bus = 0; bus < busCount; ++bus)
        {
            if (bus == 0 && skipped != 0)
            {
                l.busSelectors.add ({ (l.width - b) / 2, top, b, b });
                continue;
            }

            const int slot = bus + skipped;
            // Slots alternate between the mute and solo columns, two per row. With 3 buses, bus 0
            // is centred in row 0 and buses 1 and 2 take slots 2 and 3 in row 1.
            l.busSelectors.add ({ (slot & 1) == 0 ? muteX : soloX, top + (slot / 2) * (b + a), b, b });
        }
    }

    return l;
}

InputChannelLayout InputChannelLayout::Compute (int s, bool mono, int m0, int m1)
{
    InputChannelLayout l;
    const int a = Scaled (s, 0.1), p = Scaled (s, 0.3);

    l.width = LoopChannelLayout::StripWidth (s);
    l.height = s + s / 2 + 2 * p + 3 * a;
    l.button = { (l.width - s / 2) / 2, p + s + 2 * a, s / 2, s / 2 };
    l.hole = Centred (l.width, l.height, Scaled (l.width, 0.78), 3 * a + s + s / 2);
    l.meterCount = mono ? 1 : 2;

    const int y = p + a;

    if (mono)
        l.meters[0] = { (l.width - m0) / 2, y, m0, s };
    else
        PlacePair (l.meters, l.width, y, m1, Scaled (l.width, 0.18), s);

    return l;
}

MixBusLayout MixBusLayout::Compute (int s, const LoopChannelLayout& first, int m0, int m1)
{
    MixBusLayout l;
    const int a = Scaled (s, 0.1), b = Scaled (s, 0.24);

    l.width = first.width;
    l.height = first.height;
    l.hole = Centred (l.width, l.height, Scaled (l.width, 0.78), first.hole.getHeight());

    const int y = first.meters[0].getY();
    // Meter, half-meter gap, slider, half-meter gap, meter, centred as a group in the strip width.
    const int x0 = (l.width - m0 - 2 * (m1 + m1 / 2)) / 2;
    l.meterA = { x0, y, m1, s };
    l.volumeSlider = { x0 + m1 + m1 / 2, y - s / 20, m0, s + s / 10 };
    l.meterB = { x0 + 2 * m1 + m0, y, m1, s };

    const int effectSide = first.panSlider.getWidth();
    // The effect button takes the loop strip's pan slider slot and size.
    l.effectButton = { (l.width - effectSide) / 2, first.panSlider.getY(), effectSide, effectSide };

    const int toMainSide = a / 2 + b;
    // The to-main button sits centred below the meters.
    l.toMainButton = { (l.width - toMainSide) / 2, y + s + (3 * a) / 4, toMainSide, toMainSide };

    // With fewer than two selectors nameBand keeps its default value, which MixBusComponent::paint
    // treats as no band to draw in.
    if (first.busSelectors.size() >= 2)
    {
        auto band = first.busSelectors.getFirst();

        for (auto& selector : first.busSelectors)
            band = band.getUnion (selector);

        l.nameBand = { 0, band.getY(), l.width, band.getHeight() };
    }

    return l;
}
} // namespace Work
