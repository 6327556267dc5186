#pragma once

#include <cstdint>

namespace juce
{
class AudioIODevice;
}

namespace Work
{
/** What the audio device hands every audio client with each block. */
struct AudioTimeInfo
{
    juce::AudioIODevice* device = nullptr;
    int64_t blockTimeMs = 0; ///< on the Work::NowMs clock, like every event time
    float sampleRate = 0.0f; ///< measured once enough blocks have been timed
};

/** Called first in every audio block, before the channel lists are completed
    (widgets run the action queued for them since the last block). Audio thread. */
class PreAudioCallbackClient
{
public:
    virtual ~PreAudioCallbackClient() = default;
    virtual void PreAudioCallback() = 0;

    /** Drops every press still queued: they were made while no block ran them
        (the device was stopped, or its blocks were too large), and are stale. */
    virtual void DiscardQueuedCommands() {}
};

/** Called once per audio block with channel lists completed to the program's
    fixed channel counts. Audio thread. */
class AudioCallbackClient
{
public:
    virtual ~AudioCallbackClient() = default;
    virtual void AudioCallback (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) = 0;

    /** Drops every command still queued, before the first block that runs after a
        time without blocks (see PreAudioCallbackClient::DiscardQueuedCommands). */
    virtual void DiscardQueuedCommands() {}
};
} // namespace Work
