#pragma once

#include "engine/pool/AudioBlock.h"
#include "engine/pool/DataMemory.h"
#include "engine/pool/DeclickRamp.h"

#include <cstdint>

namespace Work
{
/**
    What every loop shares: the block chain of its audio in the DataMemory pool,
    the record and play ramps, the input it records and the loop channel it plays
    into, and the course of a recording.

    A recording runs: start delay, fade-in, body, then - once its end is planned -
    the remaining samples and the closing fade. The closing fade is counted in
    whole samples (50 from full gain), so where block boundaries fall never
    changes a loop's length. A stop whose record ramp is already silent ends the
    recording at once.

    Loops live in pool memory: they are made by their class's Create and given
    back with Release. Audio thread only (Release also while the callback is
    held out).
*/
class BaseLoop
{
public:
    virtual ~BaseLoop();

    /** Adds count samples of the loop from position into outputs[output ...],
        reversed: positions position - 1 down to position - count. Marks bit
        input of row output of the matrix when audible. Returns the chain block
        last read. */
    virtual AudioBlock* Play (float* const* outputs, uint32_t position, bool reverse, uint32_t count, uint32_t* matrix);

    /** Samples in the loop's chain. */
    virtual uint32_t GetLength() const noexcept;

    /** Destroys the loop and returns it and its chain to the pool. */
    void Release();

    uint32_t GetInput() const noexcept { return input; }
    uint32_t GetOutput() const noexcept { return output; }
    uint32_t GetChannels() const noexcept;

    /** Recording flag: set from the start until the closing fade has run out. */
    bool IsRecording() const noexcept { return recording; }

    /** True once the end of the recording has been planned. */
    bool IsEndPlanned() const noexcept { return endPlanned; }

    void StartRecording (uint32_t delay) noexcept;

    /** True once per recording, at the first call after the pool had no room for
        some of its samples (they are dropped; the loop stays usable). */
    bool TakeMemoryShortage() noexcept;

    const AudioBlock* GetChain() const noexcept { return chain; }
    const DeclickRamp& GetRecordRamp() const noexcept { return recordRamp; }
    const DeclickRamp& GetPlayRamp() const noexcept { return playRamp; }

    BaseLoop (const BaseLoop&) = delete;
    BaseLoop& operator= (const BaseLoop&) = delete;

protected:
    BaseLoop (uint32_t inputIndex, uint32_t outputIndex) noexcept : input (inputIndex), output (outputIndex) {}

    /** Plans the end without rounding: the closing fade ends delay samples from
        now, or starts at once when delay is 50 or less. False when the recording
        had already ended or its end was planned. */
    bool PlanStop (uint32_t delay) noexcept;

    /** Starts the closing fade; a silent ramp ends the recording at once. */
    void StartClosingFade() noexcept;

    /** Called once when the recording ends. */
    virtual void RecordingFinished() noexcept {}

    /** Runs the recording over a block of count samples: store (offset, n) is
        asked to keep input samples offset .. offset + n - 1 of the block. */
    template <typename Store>
    void RunRecording (uint32_t count, Store&& store) noexcept
    {
        if (!recording)
            return;

        if (delay >= count)
        {
            delay -= count;
            return;
        }

        uint32_t offset = delay;
        count -= delay;
        delay = 0;

        while (count > 0 && recording)
        {
            uint32_t take = count;

            if (fading)
                take = take < fadeLeft ? take : fadeLeft;
            else if (remaining > 0)
                take = take < remaining ? take : remaining;

            if (take > 0)
                store (offset, take);

            offset += take;
            count -= take;

            if (fading)
            {
                fadeLeft -= take;

                if (fadeLeft == 0)
                    Finish();
            }
            else if (remaining > 0)
            {
                remaining -= take;

                if (remaining == 0)
                    StartClosingFade();
            }
        }
    }

    /** Makes a loop in the pool with a chain of length samples (a placeholder);
        null when the pool is missing or full. */
    template <typename LoopType, typename... Args>
    static LoopType* CreateInPool (uint32_t channels, uint32_t length, Args... args)
    {
        auto* pool = DataMemory::GetInstance();

        if (pool == nullptr)
            return nullptr;

        auto* loop = pool->New<LoopType> (args...);

        if (loop == nullptr)
            return nullptr;

        loop->chain = AudioBlock::Create (nullptr, channels, 0, length, false, nullptr, nullptr);

        if (loop->chain == nullptr)
        {
            pool->Delete (loop);
            return nullptr;
        }

        return loop;
    }

    /** Notes a store that should have left data in the block it returned (the
        ramp was not silent) but did not: the pool had no room. */
    void NoteStored (const AudioBlock* stored, bool rampWasSilent) noexcept;

    /** Appends input samples to the chain (main and non-rhythmical loops). */
    void AppendRecorded (const float* const* inputs, uint32_t offset, uint32_t count) noexcept;

    /** Sets the play ramp for a block: a change of the silent state fades, an
        unchanged state sets the gain outright once no fade is running. */
    void UpdatePlayRamp (bool silent, bool& silentBefore) noexcept;

    DeclickRamp recordRamp;
    DeclickRamp playRamp;
    AudioBlock* chain = nullptr;
    uint32_t input = 0;
    uint32_t output = 0;

    uint32_t delay = 0;     // samples still to skip before recording begins
    uint32_t remaining = 0; // samples still to record before the closing fade
    uint32_t fadeLeft = 0;  // samples of the closing fade still to record
    bool recording = false;
    bool endPlanned = false;
    bool fading = false;
    // 1 once this recording lost samples for lack of memory, 2 once that was taken
    uint8_t memoryShortage = 0;

private:
    void Finish() noexcept;
};
} // namespace Work
