/*
 * Mixes one mono loop signal into each of the channel's output pairs, with gains taken from the
 * volume and pan tables. The applied* fields hold the values the previous block ended on. Each
 * block compares them with the holders, then adds either at a steady gain or along a ramp to the
 * new gains, and commits the new values.
 */
#include "engine/mixer/MonoToMultipleStereo.h"

#include "engine/mixer/GainTables.h"
#include "engine/mixer/MixerGain.h"

namespace Work
{
MonoToMultipleStereo::MonoToMultipleStereo (int numStereoOutputsToFeed) : numStereoOutputs (numStereoOutputsToFeed) {}

MonoToMultipleStereo::Gains MonoToMultipleStereo::GainsFor (int32_t volume, int32_t pan, bool sounding) noexcept
{
    // A pair that is off or muted has zero gain on both sides, so a ramp into or out of it is a
    // fade.
    if (!sounding)
        return {};

    const float v = VolumeTable::GetInstance()[volume];
    const float* panTable = PanTable::GetInstance();
    return { v * panTable[pan], v * panTable[pan + PanTable::rightOffset] };
}

int MonoToMultipleStereo::Process (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo*)
{
    if (numSamples <= 0 || VolumeTable::GetInstance() == nullptr || PanTable::GetInstance() == nullptr)
        return numSamples;

    const int32_t active = GetActiveOutputs();
    const int32_t volume = MixerGain::ClampToTable (GetVolume());
    const int32_t pan = MixerGain::ClampToTable (GetPanOrBalance());
    const bool muted = GetMute() != 0;

    const float* in = inputs[0];
    bool ramped = false;

    for (int k = 0; k < numStereoOutputs; ++k)
    {
        // Pairs past 32 reuse the mask's bits, so pair 33 follows bit 1.
        const int32_t bit = (int32_t) (1u << (k % 32));
        const bool wasOn = (appliedActiveOutputs & bit) != 0;
        const bool isOn = (active & bit) != 0;
        const bool changed = pan != appliedPan || volume != appliedVolume || wasOn != isOn;

        float* outL = outputs[2 * k];
        float* outR = outputs[2 * k + 1];

        // When nothing changed for this pair it is added at the steady gain, or skipped while off,
        // muted or at volume 0.
        if (muted == appliedMuted && !changed)
        {
            if (wasOn && !appliedMuted && appliedVolume != 0)
            {
                const auto g = GainsFor (appliedVolume, appliedPan, true);
                MixerGain::AddRamped (in, outL, numSamples, g.left, g.left);
                MixerGain::AddRamped (in, outR, numSamples, g.right, g.right);
            }

            continue;
        }

        const auto from = GainsFor (appliedVolume, appliedPan, wasOn && !appliedMuted);
        const auto to = GainsFor (volume, pan, isOn && !muted);
        ramped = true;

        // A pair that stays silent costs nothing, but it still counts as ramped so that the new
        // values are committed.
        if (from.left == 0.0f && from.right == 0.0f && to.left == 0.0f && to.right == 0.0f)
            continue;

        MixerGain::AddRamped (in, outL, numSamples, from.left, to.left);
        MixerGain::AddRamped (in, outR, numSamples, from.right, to.right);
    }

    // A volume, pan or mute change marks every pair as changed, so with at least one pair such a
    // change is always committed.
    if (ramped)
    {
        appliedActiveOutputs = active;
        appliedVolume = volume;
        appliedPan = pan;
        appliedMuted = muted;
    }

    return numSamples;
}

float MonoToMultipleStereo::GetVolumeGain() const noexcept
{
    const float* volume = VolumeTable::GetInstance();
    return volume != nullptr ? volume[appliedVolume] : 0.0f;
}
} // namespace Work
