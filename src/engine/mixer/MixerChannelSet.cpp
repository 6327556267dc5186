/*
 * Creates and owns the channels of one mixer section, picking each channel's class from the two
 * flags, and looks the channels up by index.
 */
#include "engine/mixer/MixerChannelSet.h"

namespace Work
{
void MixerChannelSet::Build (int numChannels, bool stereo, bool multipleStereo, int numBusOutputs)
{
    for (int i = 0; i < numChannels; ++i)
    {
        // The flags are fixed for the whole call, so every channel appended in one call is of one
        // class.
        if (!stereo && multipleStereo)
            channels.push_back (std::make_unique<MonoToMultipleStereoMixerChannel> (numBusOutputs));
        else if (stereo && !multipleStereo)
            channels.push_back (std::make_unique<StereoToStereoMixerChannel>());
    }
}

MixerChannel* MixerChannelSet::GetChannel (int index) const noexcept
{
    return index >= 0 && index < (int) channels.size() ? channels[(size_t) index].get() : nullptr;
}
} // namespace Work
