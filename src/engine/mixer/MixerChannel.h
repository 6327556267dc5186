#pragma once

#include "engine/mixer/MonoToMultipleStereo.h"
#include "engine/mixer/StereoToStereo.h"

namespace Work
{
/**
    One channel of the mixer: wraps a processor and hands out its facets, the
    parameter holders the user interface and the looper write, and the processor
    the audio host runs. A facet the channel does not have is null.
*/
class MixerChannel
{
public:
    virtual ~MixerChannel() = default;

    virtual BitCommandActiveOutputListener* GetActiveOutputListener() { return nullptr; }
    virtual BoolCommandMuteListener* GetMuteListener() { return nullptr; }
    virtual ControlChangePanOrBalanceListener* GetPanOrBalanceListener() { return nullptr; }
    virtual ControlChangeVolumeListener* GetVolumeListener() { return nullptr; }
    virtual MonoToMultipleStereo* GetMonoToMultipleStereo() { return nullptr; }
    virtual StereoToStereo* GetStereoToStereo() { return nullptr; }
};

/** A mono loop channel feeding the output pairs of the buses it is routed to. */
class MonoToMultipleStereoMixerChannel : public MixerChannel
{
public:
    explicit MonoToMultipleStereoMixerChannel (int numStereoOutputs) : processor (numStereoOutputs) {}

    BitCommandActiveOutputListener* GetActiveOutputListener() override { return &processor; }
    BoolCommandMuteListener* GetMuteListener() override { return &processor; }
    ControlChangePanOrBalanceListener* GetPanOrBalanceListener() override { return &processor; }
    ControlChangeVolumeListener* GetVolumeListener() override { return &processor; }
    MonoToMultipleStereo* GetMonoToMultipleStereo() override { return &processor; }

private:
    MonoToMultipleStereo processor;
};

/** A stereo bus. Its balance holder is reached through the processor itself. */
class StereoToStereoMixerChannel : public MixerChannel
{
public:
    BoolCommandMuteListener* GetMuteListener() override { return &processor; }
    ControlChangeVolumeListener* GetVolumeListener() override { return &processor; }
    StereoToStereo* GetStereoToStereo() override { return &processor; }

private:
    StereoToStereo processor;
};
} // namespace Work
