#pragma once

#include <cstdint>

namespace Work
{
/**
    The 50-sample gain ramp that every start, stop, mute and unmute goes
    through. A loop has one for recording and one for playing.

    The ramp is applied by the block chains: each channel of a call is processed
    from the same starting state, and the ramp keeps the state reached after the
    call. A fade moves in exact steps of 1/50 and reaches 0 or 1 after exactly 50
    samples from the other end, wherever the block boundaries fall. At the end
    of each whole write, read or mix call a gain that is off that grid is snapped
    once: below 0.04 to 0 when fading out or still, above 0.96 to 1 when fading in
    or still (a ramp is never pushed back against its direction).
*/
class DeclickRamp
{
public:
    DeclickRamp() = default;
    DeclickRamp (float initialGain, float initialStep) : step (initialStep), gain (initialGain) {}

    /** Samples in a complete fade. */
    static constexpr uint32_t GetLength() noexcept { return 50; }
    static constexpr float stepSize = 1.0f / 50.0f;

    void Reset() noexcept { SetGain (0.0f); }

    void SetGain (float value) noexcept
    {
        step = 0.0f;
        gain = value;
    }

    /** Fades in from the current gain; at 0.5 or above it jumps to 1. */
    void StartFadeIn() noexcept;

    /** Fades out from the current gain; at 0.5 or below it jumps to 0. */
    void StartFadeOut() noexcept;

    bool IsSilent() const noexcept { return step == 0.0f && gain < 1.0e-6f; }
    bool IsMoving() const noexcept { return step != 0.0f; }
    bool IsFadingOut() const noexcept { return step < 0.0f; }

    /** Whole samples until the gain reaches 0: 4294967295 for a still ramp. */
    uint32_t GetSamplesToSilence() const noexcept;

    float GetGain() const noexcept { return gain; }
    float GetStep() const noexcept { return step; }

    /** Moves the ramp on by n samples as if it had processed them. */
    void Advance (uint32_t n) noexcept;

    /** Snaps the gain at the end of a whole operation (see the class comment). */
    void Snap() noexcept;

    /** Copies or adds n samples of each channel through the ramp. A still ramp
        passes the samples unchanged and a silent one writes nothing. With
        dstBackwards the destination pointers are the highest index and move
        down; the same for srcBackwards. */
    void Process (float* const* dst, const float* const* src, uint32_t channels, uint32_t n, bool add,
                  bool dstBackwards, bool srcBackwards) noexcept;

    /** The same transfer without a ramp: unchanged samples. */
    static void Transfer (float* const* dst, const float* const* src, uint32_t channels, uint32_t n, bool add,
                          bool dstBackwards, bool srcBackwards) noexcept;

private:
    float step = 0.0f;
    float gain = 0.0f;
};
} // namespace Work
