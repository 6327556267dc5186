#pragma once

#include "engine/mixer/MixerChannel.h"

#include <memory>
#include <vector>

namespace Work
{
/** The channels of one mixer section (the loop channels, or the buses); owns them. */
class MixerChannelSet
{
public:
    /**
        Appends numChannels channels: mono channels with multipleStereo become
        loop channels feeding numBusOutputs output pairs; stereo channels without
        multipleStereo become buses. Other combinations add nothing.
        Message thread, before the audio device opens.
    */
    void Build (int numChannels, bool stereo, bool multipleStereo, int numBusOutputs);

    int GetNumChannels() const noexcept { return (int) channels.size(); }

    /** The channel at index, or null when out of range. */
    MixerChannel* GetChannel (int index) const noexcept;

private:
    std::vector<std::unique_ptr<MixerChannel>> channels;
};
} // namespace Work
