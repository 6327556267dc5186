#pragma once

#include "engine/loops/RecordingTable.h"
#include "engine/loops/UndoHistory.h"

#include <cstdint>

namespace Work
{
class MainLoop;
class SecondaryLoop;
class NonRhythmicalLoop;

/**
    One song part: a main loop whose length L sets the timing, secondary loops
    at fixed fractions and multiples of it, free-length non-rhythmical loops, the
    play position over the part length T = L x multiplier, the undo history and
    the table of recordings in progress.

    Process runs one audio block: the main loop records or plays, secondary loops
    record at the position compensated for the device latencies and then play,
    non-rhythmical loops record or play at their own positions. All position
    arithmetic is signed 64-bit with a true modulo (WrapPosition), and no loop of
    length 0 is ever played or used as a divisor: a main loop that ends empty is
    discarded and the part is empty again.

    Audio thread for everything except construction, destruction and Clear,
    which run on the message thread while the audio callback is held out.
*/
class Part
{
public:
    static constexpr uint32_t maxMultiplier = 64;
    static constexpr uint32_t matrixRows = 32;

    explicit Part (char letter);
    virtual ~Part();

    /** Releases every loop and returns to the empty state; the latencies are kept. */
    void Clear();

    /** False when no main loop could be made (there is one already, or the pool is full). */
    bool StartMainLoop (uint32_t input, uint32_t channel, uint32_t channels, uint32_t delay);
    void StopMainLoopRecording (uint32_t delay);

    /** Type 1: a non-rhythmical loop; types 0 and 2-8: a secondary loop of
        L x m, L, L/2, L/3, L/4, L x m/2, L x m/3 or L x m/4 samples, which needs
        a finished main loop. Other types, or a failed creation, do nothing and
        return false. */
    bool StartLoop (uint32_t input, uint32_t channel, uint32_t channels, uint32_t delay, uint32_t type, bool reverse);

    /** Plans the end of the first loop recording input onto channel whose end is
        not planned yet. */
    void StopRecording (uint32_t input, uint32_t channel, uint32_t delay);

    bool IsRecordingOn (uint32_t input, uint32_t channel) const noexcept;
    uint32_t GetRecordingInput (uint32_t channel) const noexcept;
    bool IsChannelRecording (uint32_t channel) const noexcept;

    /** Silences every loop on the channel (undoably); false when nothing changed. */
    bool EraseChannel (uint32_t channel);

    void DoubleLength();
    void ExtendLength();

    bool HasMainLoopFinished() const noexcept;
    bool IsMainLoopRecording() const noexcept;
    bool IsRecordingLoops() const noexcept;

    /** True while a loop whose end is planned still records its last samples and
        closing fade (they need the transport running). */
    bool IsFinishingRecording() const noexcept;

    /** The number of recordings that lost samples for lack of pool memory since the
        last call (each recording counts once); audio thread. */
    uint32_t TakeMemoryShortages() noexcept;
    uint32_t GetMainLoopLength() const noexcept;

    void SetPosition (uint32_t newPosition) noexcept { position = newPosition; }
    void SetLatencies (uint32_t inputLatency, uint32_t outputLatency) noexcept;

    /** Row channel of a copy of the active matrix. */
    static uint32_t GetActiveInputs (const uint32_t* matrix, uint32_t channel) noexcept;

    /** One audio block of count samples; the outputs are added to. Returns count. */
    uint32_t Process (const float* const* inputs, float* const* outputs, uint32_t count, bool reverse);

    /** Undo and redo through the history; the kind of the entry, 0 when none. */
    uint32_t Undo() noexcept;
    uint32_t Redo() noexcept;

    uint32_t GetPosition() const noexcept { return position; }
    uint32_t GetPreviousPosition() const noexcept { return previousPosition; }
    uint32_t GetMultiplier() const noexcept { return multiplier; }
    uint32_t GetStep() const noexcept { return step; }

    /** T = L x multiplier, 0 without a finished main loop. */
    uint32_t GetPartLength() const noexcept;

    const uint32_t* GetActiveMatrix() const noexcept { return matrix; }
    const char* GetName() const noexcept { return name; }
    const UndoHistory& GetHistory() const noexcept { return history; }
    const RecordingTable& GetRecordingTable() const noexcept { return table; }
    MainLoop* GetMainLoop() const noexcept { return mainLoop; }
    SecondaryLoop* GetSecondaryLoops() const noexcept { return secondaryLoops; }
    NonRhythmicalLoop* GetNonRhythmicalLoops() const noexcept { return freeLoops; }

    Part (const Part&) = delete;
    Part& operator= (const Part&) = delete;

private:
    friend class UndoHistory; // undo and redo change the multiplier and the step

    void DiscardMainLoop() noexcept;
    void ProcessMainLoop (const float* const* inputs, float* const* outputs, uint32_t count, bool reverse,
                          int64_t compensation);
    bool GrowthFits (uint64_t newMultiplier) const noexcept;

    MainLoop* mainLoop = nullptr;
    SecondaryLoop* secondaryLoops = nullptr;
    NonRhythmicalLoop* freeLoops = nullptr;
    uint32_t matrix[matrixRows] = {};
    uint32_t position = 0;
    uint32_t multiplier = 1;
    uint32_t step = 1;
    uint32_t previousPosition = 0;
    uint32_t inputLatency = 0;
    uint32_t outputLatency = 0;
    uint32_t memoryShortages = 0;
    char name[8] = {};
    UndoHistory history;
    RecordingTable table;
};
} // namespace Work
