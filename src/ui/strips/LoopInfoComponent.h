#pragma once

#include "ui/widgets/FadeLabelComponent.h"
#include "ui/strips/LoopCursorComponent.h"
#include "ui/widgets/OnOffLightComponent.h"

#include <memory>

namespace Work
{
class GuiTimer;

/**
    The panel of the main view that shows where the loops are: the loop cursor,
    the main-loop cycle within the Part (upper number), the Part length in main-loop
    lengths (lower number) and a light that is on while the transport plays.

    The main view feeds it from the looper's snapshots (through its LooperView
    calls) on the message thread; the cursor and the two numbers animate on the
    GUI timer that RegisterTimerClients joins them to. Message thread only.
*/
class LoopInfoComponent : public juce::Component
{
public:
    LoopInfoComponent();
    ~LoopInfoComponent() override;

    void SetCursorState (int state, int number);
    void SetCursorAngle (float radians) noexcept { cursor->SetAngle (radians); }
    void SetUpperNumber (int value);
    void SetLowerNumber (int value);
    void SetPlaying (bool playing) { light.SetState (playing); }

    /** Lays the panel out for the main view's button size. */
    void LayoutForSize (int s);

    void RegisterTimerClients (GuiTimer& timer);
    void UnregisterTimerClients (GuiTimer& timer);

    /** The light's y and height, for the main view's layout. */
    juce::Range<int> GetLightBounds() const noexcept;

    LoopCursorComponent& GetCursor() noexcept { return *cursor; }
    OnOffLightComponent& GetLight() noexcept { return light; }
    FadeLabelComponent& GetUpperLabel() noexcept { return *upperLabel; }
    FadeLabelComponent& GetLowerLabel() noexcept { return *lowerLabel; }

private:
    static void ShowNumber (FadeLabelComponent& label, int value);

    OnOffLightComponent light;
    std::unique_ptr<LoopCursorComponent> cursor;
    std::unique_ptr<FadeLabelComponent> upperLabel, lowerLabel;

    JUCE_DECLARE_NON_COPYABLE (LoopInfoComponent)
};
} // namespace Work
