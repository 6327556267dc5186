/*
 * Update skips blocks after a start or a gap, stores each later block's arrival time and size in
 * the ring, and once enough are stored has Estimate fit a line whose slope gives the rate and
 * whose prediction feeds GetTime.
 */
#include "engine/audio/CallbackClock.h"

#include "core/NowMs.h"

#include <cmath>

namespace Work
{
void CallbackClock::Reset() noexcept
{
    for (int i = 0; i < ringSize; ++i)
        times[i] = samples[i] = 0;

    writeIndex = 0;
    count = 0;
    lastCallbackTime = 0;
    lastTime = 0;
    blocksTimed = 0;
    smoothedTime = 0;
    skipBlocks = 4;
    measuredSampleRate = 1.0f;
    rateValid = false;
}

void CallbackClock::Update (int numSamples, float nominalRate) noexcept
{
    if (numSamples <= 0)
        return;

    const int64_t now = NowMs();
    lastTime = now;

    // A gap over 200 ms means the callbacks stopped, and the old ring would bend the fit, so the
    // measurement restarts with the four-block skip.
    if (now - lastCallbackTime > 200)
    {
        skipBlocks = 4;
        count = 0;
        blocksTimed = 0;
    }

    lastCallbackTime = now;

    if (skipBlocks > 0)
    {
        --skipBlocks;
        return;
    }

    // The first stored block only anchors the ring and does not add to blocksTimed.
    if (count == 0)
    {
        times[0] = now;
        samples[0] = numSamples;
        writeIndex = 1;
        count = 1;
    }
    else
    {
        count = count < ringSize ? count + 1 : ringSize;
        times[writeIndex] = now;
        samples[writeIndex] = numSamples;
        writeIndex = (writeIndex + 1) % ringSize;
        ++blocksTimed;
    }

    if (blocksTimed > 0x1000000)
        blocksTimed = 0x1000000;

    if (blocksTimed <= blocksBeforeEstimate)
        return;

    int64_t predicted = 0;

    if (Estimate (nominalRate, predicted))
        smoothedTime = (predicted + now) / 2;
    else
        smoothedTime = now;
}

bool CallbackClock::Estimate (float nominalRate, int64_t& predicted) noexcept
{
    const int n = count;
    // With writeIndex 5 and a full ring of 64, oldest is (5 + 128 - 64) % 64 = 5, the slot to be
    // written next.
    const int oldest = (writeIndex + 2 * ringSize - n) % ringSize;
    const int newest = (writeIndex + ringSize - 1) % ringSize;
    const int64_t t0 = times[oldest];

    int64_t s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;

    for (int i = 0; i < n; ++i)
    {
        const int k = (oldest + i) % ringSize;
        const int64_t dt = times[k] - t0;
        // x is the count of samples before block k, so the first point lies at 0 and the slope
        // comes out in milliseconds per sample.
        sx += s;
        sy += dt;
        sxx += s * s;
        sxy += s * dt;
        s += samples[k];
    }

    const float slope = (float) (sxy - sx * sy) / (float) (sxx - sx * sx);
    const float offset = (float) sy / ((float) sx * slope);

    if (!std::isfinite (slope) || slope <= 0.0f || !std::isfinite (offset))
        return false;

    // 512-sample blocks every 10.667 ms give a slope of about 0.02083 and so 48000 Hz; against a
    // nominal 48000 only 43200 to 52800 pass the check below.
    const float rate = 1000.0f / slope;

    if (nominalRate > 0.0f && std::abs (rate - nominalRate) > 0.1f * nominalRate)
        return false;

    measuredSampleRate = rate;
    rateValid = true;

    const int64_t xLast = s - samples[newest];
    predicted = t0 + (int64_t) std::trunc ((float) xLast * slope + offset);
    return true;
}

int64_t CallbackClock::GetTime() const noexcept { return blocksTimed > blocksBeforeEstimate ? smoothedTime : lastTime; }
} // namespace Work
