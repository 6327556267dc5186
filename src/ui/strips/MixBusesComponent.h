#pragma once

#include "ui/strips/MixBusComponent.h"
#include "ui/strips/StripRow.h"

namespace Work
{
/**
    The mix-bus strips, to the right of the loop strips. With two buses or more the
    main bus (0) comes last, after a gap. The looper's side and the audio host reach
    the strips through the broadcast operations. Message thread only.
*/
class MixBusesComponent : public juce::Component, public StripRow<MixBusComponent>
{
public:
    explicit MixBusesComponent (int count);
    ~MixBusesComponent() override;

    /** The one container, or null outside its lifetime. */
    static MixBusesComponent* GetInstance() noexcept { return instance; }

    /** Lights the to-main button of strip bus + 1; buses outside -1 .. count - 2 are ignored. */
    void SetToMainState (int bus, bool on);

    /** The mix reset: every to-main button queues an off request. */
    void ResetToMainButtons();

    void ResetVolumes();
    void UpdateEffectNames();
    void LayoutForSize (int s);

private:
    static MixBusesComponent* instance;

    JUCE_DECLARE_NON_COPYABLE (MixBusesComponent)
};
} // namespace Work
