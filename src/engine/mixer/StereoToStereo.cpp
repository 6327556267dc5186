/*
 * Applies a bus's volume and balance to one stereo pair, either in place or added into outputs.
 * Both paths take their gains from NextRamp. NextRamp turns the last applied values and the
 * current ones into per-side ramps, then stores the current values.
 */
#include "engine/mixer/StereoToStereo.h"

#include "engine/mixer/GainTables.h"
#include "engine/mixer/MixerGain.h"

namespace Work
{
namespace
{
struct Gains
{
    float left = 0.0f, right = 0.0f;
};

Gains BusGains (int32_t volume, int32_t balance, bool muted) noexcept
{
    // Mute or volume 0 gives zero gains. At the defaults, volume 127 and balance 64, both gains
    // are exactly 1, so ProcessInPlace leaves the samples as they are.
    if (muted || volume == 0)
        return {};

    const float v = VolumeTable::GetInstance()[volume];
    const float* balanceTable = BalanceTable::GetInstance();
    return { v * balanceTable[balance], v * balanceTable[balance + BalanceTable::rightOffset] };
}

bool TablesReady() noexcept { return VolumeTable::GetInstance() != nullptr && BalanceTable::GetInstance() != nullptr; }
} // namespace

StereoToStereo::Ramp StereoToStereo::NextRamp() noexcept
{
    const int32_t volume = MixerGain::ClampToTable (GetVolume());
    const int32_t balance = MixerGain::ClampToTable (GetPanOrBalance());
    const bool muted = GetMute() != 0;

    const auto from = BusGains (appliedVolume, appliedBalance, appliedMuted);
    const auto to = BusGains (volume, balance, muted);

    // Stored on every block, so a change ramps over exactly one block and the next block runs
    // steady.
    appliedVolume = volume;
    appliedBalance = balance;
    appliedMuted = muted;

    return { from.left, from.right, to.left, to.right };
}

void StereoToStereo::ProcessInPlace (float** pair, int numSamples)
{
    // Without the tables NextRamp is not called, so the applied values wait for a later block.
    if (numSamples <= 0 || !TablesReady())
        return;

    const auto ramp = NextRamp();
    MixerGain::ScaleRamped (pair[0], numSamples, ramp.left0, ramp.left1);
    MixerGain::ScaleRamped (pair[1], numSamples, ramp.right0, ramp.right1);
}

int StereoToStereo::Process (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo*)
{
    if (numSamples <= 0 || !TablesReady())
        return numSamples;

    const auto ramp = NextRamp();
    MixerGain::AddRamped (inputs[0], outputs[0], numSamples, ramp.left0, ramp.left1);
    MixerGain::AddRamped (inputs[1], outputs[1], numSamples, ramp.right0, ramp.right1);
    return numSamples;
}
} // namespace Work
