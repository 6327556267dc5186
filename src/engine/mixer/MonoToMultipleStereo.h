#pragma once

#include "engine/mixer/MixerParameters.h"
#include "engine/mixer/Processor.h"

namespace Work
{
/**
    A mono loop channel feeding the stereo output pairs of one or more buses, with
    its volume, pan, mute and bus mask held in the parameter bases.

    Process adds into the outputs and never clears them. The parameters are read
    once per block; when one changed since the last block, every affected pair
    ramps linearly across that block from the old gains to the new ones, so no
    change ever steps the signal. Audio thread only, apart from the holders.
*/
class MonoToMultipleStereo : public Processor,
                             public BitCommandActiveOutputListener,
                             public BoolCommandMuteListener,
                             public ControlChangePanOrBalanceListener,
                             public ControlChangeVolumeListener
{
public:
    explicit MonoToMultipleStereo (int numStereoOutputs);

    /** Adds inputs[0] into outputs[2k] and outputs[2k + 1] for every pair k;
        returns numSamples. info may be null. */
    int Process (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) override;

    /** The gain of the volume in force, for the channel's level meter. */
    float GetVolumeGain() const noexcept;

    int GetNumStereoOutputs() const noexcept { return numStereoOutputs; }

private:
    struct Gains
    {
        float left = 0.0f, right = 0.0f;
    };

    static Gains GainsFor (int32_t volume, int32_t pan, bool sounding) noexcept;

    const int numStereoOutputs;
    int32_t appliedActiveOutputs = 1;
    int32_t appliedVolume = 127;
    int32_t appliedPan = 64;
    bool appliedMuted = false;
};
} // namespace Work
