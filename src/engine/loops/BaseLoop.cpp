/*
 * Implements what every loop shares over its pooled block chain. Play reads the chain through the
 * play ramp into one output channel. Recording appends input through the record ramp, while
 * PlanStop, StartClosingFade and Finish take a recording through its end, and Finish calls the
 * subclass's RecordingFinished hook. Storage losses reported by appends are latched so that
 * TakeMemoryShortage reports them once per recording.
 */
#include "engine/loops/BaseLoop.h"

#include "engine/loops/LoopPosition.h"

namespace Work
{
BaseLoop::~BaseLoop() { AudioBlock::FreeChain (chain); }

void BaseLoop::Release()
{
    // With no pool instance, nothing is deleted.
    if (auto* pool = DataMemory::GetInstance())
        pool->Delete (this); // the destructor is virtual, so the whole loop goes
}

uint32_t BaseLoop::GetLength() const noexcept { return AudioBlock::GetChainLength (chain); }

uint32_t BaseLoop::GetChannels() const noexcept { return chain != nullptr ? chain->GetHead()->channels : 1; }

AudioBlock* BaseLoop::Play (float* const* outputs, uint32_t position, bool reverse, uint32_t count, uint32_t* matrix)
{
    const uint32_t length = GetLength();

    // A silent play ramp or an empty chain adds nothing and marks no matrix bit.
    if (playRamp.IsSilent() || length == 0)
        return chain;

    BlockSpan span;
    span.Set (outputs + output, 0, count, WrapPosition (position, length), GetChannels());

    if (matrix != nullptr && output < 32)
        matrix[output] |= 1u << (input % 32);

    if (count == 0)
        return chain;

    // The ramp is passed only while it is fading, so a steady ramp reads the chain without it.
    chain = AudioBlock::Read (chain, span, reverse, playRamp.IsMoving() ? &playRamp : nullptr);
    return chain;
}

void BaseLoop::StartRecording (uint32_t startDelay) noexcept
{
    recording = true;
    endPlanned = fading = false;
    delay = startDelay;
    remaining = fadeLeft = 0;
    memoryShortage = 0;
    recordRamp.StartFadeIn();
}

bool BaseLoop::TakeMemoryShortage() noexcept
{
    if (memoryShortage != 1)
        return false;

    // Moving to 2 makes the report happen once. NoteStored only sets 1 from 0, so later losses in
    // the same recording go unreported until StartRecording clears the flag.
    memoryShortage = 2;
    return true;
}

void BaseLoop::NoteStored (const AudioBlock* stored, bool rampWasSilent) noexcept
{
    if (!rampWasSilent && (stored == nullptr || !stored->HoldsData()) && memoryShortage == 0)
        memoryShortage = 1;
}

bool BaseLoop::PlanStop (uint32_t stopDelay) noexcept
{
    if (!recording || endPlanned)
        return false;

    endPlanned = true;

    // Samples still to skip before the recording begins do not count; a stop
    // that comes before them ends the recording at once.
    const uint32_t toEnd = stopDelay > delay ? stopDelay - delay : 0;

    // With a ramp length of 50, stopDelay 200 and delay 30 give toEnd 170, so 120 more samples are
    // recorded before the closing fade.
    if (toEnd > DeclickRamp::GetLength())
        remaining = toEnd - DeclickRamp::GetLength();
    else
        StartClosingFade();

    return true;
}

void BaseLoop::StartClosingFade() noexcept
{
    fading = true;
    recordRamp.StartFadeOut();

    const uint32_t toSilence = recordRamp.GetSamplesToSilence();
    // A ramp that is only partly faded in needs just its samples to silence, and never more than a
    // full ramp.
    fadeLeft =
        recordRamp.IsSilent() ? 0 : (toSilence < DeclickRamp::GetLength() ? toSilence : DeclickRamp::GetLength());

    if (fadeLeft == 0)
        Finish();
}

void BaseLoop::Finish() noexcept
{
    recording = fading = false;
    remaining = fadeLeft = delay = 0;
    // The hook runs after the flags are cleared, so it sees a finished recording.
    RecordingFinished();
}

void BaseLoop::AppendRecorded (const float* const* inputs, uint32_t offset, uint32_t count) noexcept
{
    BlockSpan span;
    span.Set (inputs + input, offset, count, 0, GetChannels());

    const bool silent = recordRamp.IsSilent();
    auto* appended = AudioBlock::Append (chain, span, &recordRamp);
    NoteStored (appended, silent);

    if (appended != nullptr)
        chain = appended;
}

void BaseLoop::UpdatePlayRamp (bool silent, bool& silentBefore) noexcept
{
    if (silent != silentBefore)
    {
        if (silent)
            playRamp.StartFadeOut();
        else
            playRamp.StartFadeIn();
    }
    else if (!playRamp.IsMoving())
    {
        playRamp.SetGain (silent ? 0.0f : 1.0f);
    }

    silentBefore = silent;
}
} // namespace Work
