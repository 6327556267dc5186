#pragma once

#include <atomic>
#include <cstdint>

namespace Work
{
/**
    The mixer's parameter holders: one word each, written by other code (the
    looper's commands, the mix reset) and read by a processor once per block, so a
    change takes effect on a block boundary. Each word is atomic because its writer
    may run on another thread than the audio thread.
*/

/** Bit mask of the output pairs (buses) a channel feeds; bit k is pair k. */
class BitCommandActiveOutputListener
{
public:
    void SetActiveOutputs (int32_t mask) noexcept { activeOutputs.store (mask, std::memory_order_relaxed); }
    int32_t GetActiveOutputs() const noexcept { return activeOutputs.load (std::memory_order_relaxed); }

private:
    std::atomic<int32_t> activeOutputs { 1 };
};

/** 0 while the channel sounds, anything else while it is muted. */
class BoolCommandMuteListener
{
public:
    void SetMute (int32_t muted) noexcept { mute.store (muted, std::memory_order_relaxed); }
    int32_t GetMute() const noexcept { return mute.load (std::memory_order_relaxed); }

private:
    std::atomic<int32_t> mute { 0 };
};

/** Pan of a mono channel or balance of a stereo one, 0 to 127; 64 is the centre. */
class ControlChangePanOrBalanceListener
{
public:
    virtual ~ControlChangePanOrBalanceListener() = default;

    void SetPanOrBalance (int32_t value) noexcept { panOrBalance.store (value, std::memory_order_relaxed); }
    int32_t GetPanOrBalance() const noexcept { return panOrBalance.load (std::memory_order_relaxed); }

private:
    std::atomic<int32_t> panOrBalance { 64 };
};

/** Volume, 0 to 127; 127 is unity. */
class ControlChangeVolumeListener
{
public:
    virtual ~ControlChangeVolumeListener() = default;

    void SetVolume (int32_t value) noexcept { volume.store (value, std::memory_order_relaxed); }
    int32_t GetVolume() const noexcept { return volume.load (std::memory_order_relaxed); }

private:
    std::atomic<int32_t> volume { 127 };
};
} // namespace Work
