/*
 * Moves sample runs between buffers, copying or adding, with either side walked forward or
 * backwards and optionally scaled by a fade gain that steps once per sample. Process picks one of
 * eight loop instantiations through Dispatch, runs every channel from the same starting gain and
 * step, then stores the end state back into the ramp; Transfer uses the same loops with no gain.
 * StartFadeIn, StartFadeOut, Advance and Snap move gain and step so that a fade ends exactly on 0
 * or 1 and then stops.
 */
#include "engine/pool/DeclickRamp.h"

#include <cmath>
#include <cstddef>

namespace Work
{
namespace
{
// Gains within this distance of a bound have reached it: fifty float steps of 0.02
// land a hair short of 1 or above 0, and a fade must end after exactly 50 samples.
constexpr float boundTolerance = 1.0e-4f;

// Once the gain comes within the tolerance of a bound it is clamped there and the step zeroed, so
// a fade stops by itself and later steps leave the gain still.
inline void StepGain (float& gain, float& step) noexcept
{
    gain += step;

    if (gain > 1.0f - boundTolerance)
    {
        gain = 1.0f;
        step = 0.0f;
    }
    else if (gain < boundTolerance)
    {
        gain = 0.0f;
        step = 0.0f;
    }
}

// The plain copies and additions carry all playing and overdubbing: let GCC
// vectorise them with run-time trip counts, which -O2 alone does not.
#if defined(__GNUC__) && !defined(__clang__)
#define TORNAVEL_VECTORISE __attribute__ ((optimize ("vect-cost-model=dynamic")))
#else
#define TORNAVEL_VECTORISE
#endif

// A negative step walks that side backwards from the pointer given, so a backwards pointer must
// address the last sample of its run; __restrict requires source and destination not to overlap.
template <bool add, ptrdiff_t dstStep, ptrdiff_t srcStep>
TORNAVEL_VECTORISE void RunPlain (float* __restrict dst, const float* __restrict src, uint32_t n) noexcept
{
    for (ptrdiff_t i = 0; i < (ptrdiff_t) n; ++i)
    {
        if constexpr (add)
            dst[i * dstStep] += src[i * srcStep];
        else
            dst[i * dstStep] = src[i * srcStep];
    }
}

template <bool add, ptrdiff_t dstStep, ptrdiff_t srcStep>
void RunRamped (float* __restrict dst, const float* __restrict src, uint32_t n, float& gain, float& step) noexcept
{
    for (ptrdiff_t i = 0; i < (ptrdiff_t) n; ++i)
    {
        const float value = src[i * srcStep] * gain;

        if constexpr (add)
            dst[i * dstStep] += value;
        else
            dst[i * dstStep] = value;

        StepGain (gain, step);
    }
}

template <bool add, ptrdiff_t dstStep, ptrdiff_t srcStep>
void TransferChannels (float* const* dst, const float* const* src, uint32_t channels, uint32_t n,
                       const DeclickRamp* ramp, float& endGain, float& endStep) noexcept
{
    for (uint32_t c = 0; c < channels; ++c)
    {
        if (ramp == nullptr)
        {
            RunPlain<add, dstStep, srcStep> (dst[c], src[c], n);
            continue;
        }

        // Each channel starts from the ramp's stored gain and step, which the loop does not
        // change, so all channels get the same fade; the end values of the last channel are
        // reported.
        float gain = ramp->GetGain(), step = ramp->GetStep();
        RunRamped<add, dstStep, srcStep> (dst[c], src[c], n, gain, step);
        endGain = gain;
        endStep = step;
    }
}

void Dispatch (float* const* dst, const float* const* src, uint32_t channels, uint32_t n, bool add, bool dstBackwards,
               bool srcBackwards, const DeclickRamp* ramp, float& endGain, float& endStep) noexcept
{
    // Packs the three flags into a case number: adding into a forward destination from a backwards
    // source gives 4 | 0 | 1 = 5.
    const int which = (add ? 4 : 0) | (dstBackwards ? 2 : 0) | (srcBackwards ? 1 : 0);

    switch (which)
    {
        case 0:
            TransferChannels<false, 1, 1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
        case 1:
            TransferChannels<false, 1, -1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
        case 2:
            TransferChannels<false, -1, 1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
        case 3:
            TransferChannels<false, -1, -1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
        case 4:
            TransferChannels<true, 1, 1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
        case 5:
            TransferChannels<true, 1, -1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
        case 6:
            TransferChannels<true, -1, 1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
        default:
            TransferChannels<true, -1, -1> (dst, src, channels, n, ramp, endGain, endStep);
            break;
    }
}
} // namespace

void DeclickRamp::StartFadeIn() noexcept
{
    // From below half the gain ramps up; from half or above it jumps to 1 with no ramp.
    if (gain < 0.5f)
    {
        step = stepSize;
    }
    else
    {
        step = 0.0f;
        gain = 1.0f;
    }
}

void DeclickRamp::StartFadeOut() noexcept
{
    // Above half the gain ramps down; otherwise it drops to 0 at once.
    if (gain > 0.5f)
    {
        step = -stepSize;
    }
    else
    {
        step = 0.0f;
        gain = 0.0f;
    }
}

uint32_t DeclickRamp::GetSamplesToSilence() const noexcept
{
    // A still ramp never reaches silence by itself. Otherwise the count is |gain / step| rounded
    // down, so gain 1 and step -0.02 give 50; a zero or NaN quotient yields 0.
    if (step == 0.0f)
        return UINT32_MAX;

    // A small margin absorbs the float error of gains on the 1/50 grid (0.98 / 0.02 is 48.99999).
    const double samples = std::floor (std::fabs ((double) gain / (double) step) + 1.0e-3);

    if (!(samples > 0.0))
        return 0;

    return samples >= 4294967295.0 ? UINT32_MAX : (uint32_t) samples;
}

void DeclickRamp::Advance (uint32_t n) noexcept
{
    // Stops once the step has been zeroed at a bound, so a long n costs nothing after the fade
    // ends.
    for (uint32_t i = 0; i < n && step != 0.0f; ++i)
        StepGain (gain, step);
}

void DeclickRamp::Snap() noexcept
{
    // Gains on the ramp's own 1/50 grid are exact already and left alone, so a
    // fade is the same whatever the block boundaries.
    const float steps = gain * (float) GetLength();

    // For a length of 50, a gain of 0.03 gives 1.5, off the grid, and is set to 0 unless the ramp
    // is rising.
    if (std::fabs (steps - std::round (steps)) < 1.0e-3f)
        return;

    if (gain < 0.04f && step <= 0.0f)
        SetGain (0.0f);
    else if (gain > 0.96f && step >= 0.0f)
        SetGain (1.0f);
}

void DeclickRamp::Process (float* const* dst, const float* const* src, uint32_t channels, uint32_t n, bool add,
                           bool dstBackwards, bool srcBackwards) noexcept
{
    // Nothing is written to dst, but the gain still moves on by n samples so the fade keeps time
    // with the audio.
    if (n == 0 || IsSilent())
    {
        Advance (n);
        return;
    }

    float endGain = gain, endStep = step;
    // A ramp that is not moving goes to the plain loops, which apply no gain.
    Dispatch (dst, src, channels, n, add, dstBackwards, srcBackwards, IsMoving() ? this : nullptr, endGain, endStep);

    if (IsMoving())
    {
        // With no channels the loops never ran, so the ramp is stepped here instead, keeping the
        // same timing as with audio.
        if (channels == 0)
            Advance (n);
        else
        {
            gain = endGain;
            step = endStep;
        }
    }
}

void DeclickRamp::Transfer (float* const* dst, const float* const* src, uint32_t channels, uint32_t n, bool add,
                            bool dstBackwards, bool srcBackwards) noexcept
{
    float unusedGain = 0.0f, unusedStep = 0.0f;

    // Transfer never reads or changes the ramp's gain or step.
    if (n > 0)
        Dispatch (dst, src, channels, n, add, dstBackwards, srcBackwards, nullptr, unusedGain, unusedStep);
}
} // namespace Work
