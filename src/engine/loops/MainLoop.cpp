/*
 * Records main loops whose finished length is brought to a multiple of lengthGranularity.
 * StopRecording plans the rounded final length ahead of time. RecordingFinished then pads the
 * chain with silence or, when the pool is full, trims it back. Play applies the mute fade before
 * reading.
 */
#include "engine/loops/MainLoop.h"

#include "engine/pool/DataMemory.h"
#include "engine/loops/LoopPosition.h"

namespace Work
{
MainLoop* MainLoop::Create (uint32_t input, uint32_t output, uint32_t channels)
{
    auto* loop = CreateInPool<MainLoop> (channels, 0, input, output);

    if (loop == nullptr)
        return nullptr;

    loop->playRamp.Reset();
    return loop;
}

void MainLoop::StopRecording (uint32_t stopDelay) noexcept
{
    if (!recording || endPlanned)
        return;

    const uint32_t current = GetLength();
    const uint32_t fade = DeclickRamp::GetLength();
    endPlanned = true;

    // A stop on an empty loop before its start delay has passed ends the recording here, without
    // the closing fade, so RecordingFinished is not called.
    if (current == 0 && stopDelay <= delay)
    {
        // The end comes before the first sample: the loop ends empty and the
        // part discards it.
        plannedLength = 0;
        recording = false;
        delay = 0;
        return;
    }

    // Samples still to skip before the recording begins do not count.
    const uint32_t toEnd = stopDelay - delay;
    // For example, current 1000 and toEnd 300 give final 1300, rounded up to the next multiple of
    // lengthGranularity. The fade lies inside toEnd, so remaining is 250 plus the rounding. A
    // toEnd shorter than the fade still gets a whole fade.
    uint64_t final = (uint64_t) current + (toEnd > fade ? toEnd : fade);
    const uint32_t rounding = (uint32_t) ((lengthGranularity - final % lengthGranularity) % lengthGranularity);
    final += rounding;
    plannedLength = final > UINT32_MAX ? UINT32_MAX : (uint32_t) final;
    remaining = (toEnd > fade ? toEnd - fade : 0) + rounding;

    if (remaining == 0)
        StartClosingFade();
}

uint32_t MainLoop::GetPlannedLength() const noexcept { return endPlanned ? plannedLength : GetLength(); }

void MainLoop::Record (const float* const* inputs, uint32_t count) noexcept
{
    RunRecording (count, [&] (uint32_t offset, uint32_t n) { AppendRecorded (inputs, offset, n); });
}

AudioBlock* MainLoop::Play (float* const* outputs, uint32_t position, bool reverse, uint32_t count, uint32_t* matrix)
{
    // The mute change is faded before reading, and BaseLoop::Play skips a ramp that is fully
    // silent.
    UpdatePlayRamp (muted, mutedBefore);
    return BaseLoop::Play (outputs, position, reverse, count, matrix);
}

void MainLoop::RecordingFinished() noexcept
{
    const uint32_t length = GetLength();
    const uint32_t missing = (lengthGranularity - length % lengthGranularity) % lengthGranularity;

    if (length == 0 || missing == 0)
        return;

    BlockSpan silence;
    silence.count = missing;
    silence.channels = GetChannels();

    // Silence pads the chain up to the next multiple; if the pool has no room, the chain is cut
    // back to the previous multiple instead.
    if (AudioBlock::Append (chain, silence, nullptr) == nullptr)
        TrimTo (length - length % lengthGranularity);
}

void MainLoop::TrimTo (uint32_t length) noexcept
{
    AudioBlock* head = chain->GetHead();

    // The chain is circular, so head->previous is the tail. A tail holding more than the excess,
    // or a lone head, is shortened in place. Otherwise the tail is unlinked, made a single
    // self-linked block and freed, and the loop repeats.
    while (AudioBlock::GetChainLength (head) > length)
    {
        AudioBlock* last = head->previous;
        const uint32_t excess = AudioBlock::GetChainLength (head) - length;

        if (last == head || last->count > excess)
        {
            last->count -= excess < last->count ? excess : last->count;
            AudioBlock::SetChainLength (head, length);
            break;
        }

        last->previous->next = head;
        head->previous = last->previous;
        AudioBlock::SetChainLength (head, AudioBlock::GetChainLength (head) - last->count);
        last->next = last->previous = last;
        last->head = nullptr;
        AudioBlock::FreeChain (last);
    }

    chain = head;
}
} // namespace Work
