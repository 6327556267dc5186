/*
 * Creates non-rhythmical loops in the pool, hands recording and the planned stop to the shared
 * recording code, and plays each loop from its own position. That position wraps at the loop's
 * length and moves with or against the part's direction, depending on how the loop was recorded.
 */
#include "engine/loops/NonRhythmicalLoop.h"

#include "engine/pool/DataMemory.h"
#include "engine/loops/LoopPosition.h"

namespace Work
{
NonRhythmicalLoop* NonRhythmicalLoop::Create (uint32_t input, uint32_t output, uint32_t channels, bool recordedReversed)
{
    auto* loop = CreateInPool<NonRhythmicalLoop> (channels, 0, input, output, recordedReversed);

    if (loop == nullptr)
        return nullptr;

    // Reset leaves the play ramp silent, so playback that follows the recording does not start at
    // full gain.
    loop->playRamp.Reset();
    return loop;
}

void NonRhythmicalLoop::StopRecording (uint32_t stopDelay) noexcept { PlanStop (stopDelay); }

void NonRhythmicalLoop::Record (const float* const* inputs, uint32_t count) noexcept
{
    RunRecording (count, [&] (uint32_t offset, uint32_t n) { AppendRecorded (inputs, offset, n); });
}

AudioBlock* NonRhythmicalLoop::PlayAtOwnPosition (float* const* outputs, bool reverse, uint32_t count, uint32_t* matrix)
{
    const uint32_t length = GetLength();

    if (length == 0)
        return chain;

    // The loop runs backwards when exactly one of the two directions is reversed; recorded
    // reversed and played reversed gives forward, for example.
    const bool backwards = reverse != recordedReversed;
    UpdatePlayRamp (erased || undone, silentBefore);
    Play (outputs, position, backwards, count, matrix);
    position = WrapPosition (backwards ? (int64_t) position - count : (int64_t) position + count, length);
    return chain;
}
} // namespace Work
