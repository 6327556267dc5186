#pragma once

#include "engine/mixer/MixerParameters.h"
#include "engine/mixer/Processor.h"

namespace Work
{
/**
    A stereo bus: volume, balance and mute applied to one output pair. The
    parameters are read once per block; a change ramps both gains linearly across
    that block from the old values to the new ones. Audio thread only, apart from
    the holders.
*/
class StereoToStereo : public Processor,
                       public BoolCommandMuteListener,
                       public ControlChangeVolumeListener,
                       public ControlChangePanOrBalanceListener
{
public:
    /** Scales pair[0] and pair[1] in place. */
    void ProcessInPlace (float** pair, int numSamples);

    /** Adds inputs[0] and inputs[1], with the bus gains, into outputs[0] and
        outputs[1]; returns numSamples. info may be null. */
    int Process (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) override;

private:
    struct Ramp
    {
        float left0, right0, left1, right1;
    };

    /** The gains from the applied values to the current ones; stores the current ones. */
    Ramp NextRamp() noexcept;

    int32_t appliedVolume = 127;
    int32_t appliedBalance = 64;
    bool appliedMuted = false;
};
} // namespace Work
