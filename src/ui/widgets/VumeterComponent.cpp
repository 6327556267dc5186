/*
 * Takes the newest level and peak from the meter state on its GUI tick, and repaints only the rows
 * between the old and new bar top and the old and new peak rows. With a timer, the work is spread
 * over ticks: a meter refreshes only when the tick count modulo the refresh divisor equals half
 * its serial modulo the divisor. paint hands the stored dB values to the shared renderer and
 * records that a paint happened.
 */
#include "ui/widgets/VumeterComponent.h"

#include "ui/widgets/VumeterRenderer.h"

namespace Work
{
// Serials follow construction order, starting at 0.
int32_t VumeterComponent::SerialCounter = 0;

VumeterComponent::VumeterComponent (bool styleToUse) : style (styleToUse), serial ((uint32_t) SerialCounter++) {}

int VumeterComponent::TopOf (float db) const noexcept
{
    const auto* renderer = VumeterRenderer::GetInstance();
    // Falls back to -72 dB when no renderer exists, so the row maths still works.
    const float floorDb = renderer != nullptr ? renderer->GetFloorDb() : -72.0f;
    return getHeight() - VumeterRenderer::PixelsFor (db, getHeight(), floorDb);
}

void VumeterComponent::GuiTimerCallback (const juce::Time&, int)
{
    if (guiTimer != nullptr)
    {
        // Clamped to 1, so a zero or negative divisor refreshes on every tick instead of dividing
        // by zero.
        const int divisor = juce::jmax (1, guiTimer->GetRefreshDivisor());

        // With divisor 4, serials 2 and 3 give phase 1 and refresh on ticks 1, 5, 9 and so on,
        // while serials 4 and 5 refresh on ticks 2, 6, 10.
        if (guiTimer->GetTickCount() % divisor != (int) ((serial / 2) % (uint32_t) divisor))
            return;
    }

    drawLevelDb = state.GetLevelDb();
    drawPeakDb = state.GetPeakDb();

    bool changed = false;
    const int yNew = TopOf (drawLevelDb), yOld = TopOf (shownLevelDb);

    if (yNew != yOld)
    {
        // When the bar top moves from row 40 to row 30, rows 30 to 39 are repainted.
        repaint (0, juce::jmin (yNew, yOld), getWidth(), std::abs (yNew - yOld));
        shownLevelDb = drawLevelDb;
        changed = true;
    }

    const int pNew = TopOf (drawPeakDb), pOld = TopOf (shownPeakDb);

    if (pNew != pOld)
    {
        // The peak mark is one row, so both the old row and the new row need redrawing.
        repaint (0, pOld, getWidth(), 1);
        repaint (0, pNew, getWidth(), 1);
        shownPeakDb = drawPeakDb;
        changed = true;
    }

    if (!changed)
        return;

    // A repaint that has not been painted yet may have been merged away: paint all.
    if (!painted)
        repaint();
    else
        painted = false;
}

void VumeterComponent::paint (juce::Graphics& g)
{
    if (const auto* renderer = VumeterRenderer::GetInstance())
        renderer->DrawMeter (g, style, drawLevelDb, drawPeakDb);

    painted = true;
}
} // namespace Work
