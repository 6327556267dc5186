/*
 * Creates fixed-length secondary loops and writes the input into them at the part's record
 * position, wrapped to their length. It plays them through the shared loop code after updating the
 * play ramp from the erased and undone flags.
 */
#include "engine/loops/SecondaryLoop.h"

#include "engine/pool/DataMemory.h"
#include "engine/loops/LoopPosition.h"

namespace Work
{
SecondaryLoop* SecondaryLoop::Create (uint32_t input, uint32_t output, uint32_t channels, uint32_t length)
{
    if (length == 0)
        return nullptr;

    auto* loop = CreateInPool<SecondaryLoop> (channels, length, input, output);

    if (loop == nullptr)
        return nullptr;

    // The chain is sized to the full length at once and the play ramp starts at full gain rather
    // than silent.
    AudioBlock::SetChainLength (loop->chain, length);
    loop->playRamp.SetGain (1.0f);
    return loop;
}

void SecondaryLoop::StopRecording (uint32_t stopDelay) noexcept { PlanStop (stopDelay); }

void SecondaryLoop::Record (const float* const* inputs, uint32_t position, bool reverse, uint32_t count) noexcept
{
    const uint32_t length = GetLength();

    if (length == 0)
        return;

    RunRecording (count,
                  [&] (uint32_t offset, uint32_t n)
                  {
                      // Forward, the n samples start at position + offset, reversed at position -
                      // offset; position 10, offset 20 and length 100 reversed give -10, wrapped
                      // to 90.
                      const int64_t at = reverse ? (int64_t) position - offset : (int64_t) position + offset;
                      BlockSpan span;
                      span.Set (inputs + input, offset, n, WrapPosition (at, length), GetChannels());
                      // Whether the record ramp was silent is taken before Write is handed the
                      // ramp.
                      const bool silent = recordRamp.IsSilent();
                      chain = AudioBlock::Write (chain, span, reverse, &recordRamp);
                      NoteStored (chain, silent);
                  });
}

AudioBlock* SecondaryLoop::Play (float* const* outputs, uint32_t position, bool reverse, uint32_t count,
                                 uint32_t* matrix)
{
    // The erased and undone flags reach the ramp every block, so a change made by erasing or undo
    // shows in the next Play.
    UpdatePlayRamp (erased || undone, silentBefore);
    return BaseLoop::Play (outputs, position, reverse, count, matrix);
}
} // namespace Work
