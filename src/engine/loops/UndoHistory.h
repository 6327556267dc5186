#pragma once

#include <cstdint>

namespace Work
{
class Part;
class MainLoop;
class SecondaryLoop;
class NonRhythmicalLoop;

/**
    A part's linear undo and redo of five kinds of operation: recording a
    secondary loop (1) or a non-rhythmical loop (2), doubling (3) and extending
    (4) the part length, and erasing a channel (5). Nothing is ever freed for
    undo's sake: loops are silenced by flags and stay in the part until it is
    cleared, and length changes are arithmetic on the part's multiplier. Undo
    leaves the multiplier unchanged where it cannot take the step back (an odd
    value, or one not above the extension), and redo where the part could not
    grow (past 64 main-loop lengths): with a full history dropping entries the
    two need not mirror each other, and the multiplier stays within 1 to 64.

    512 entry records, of which 511 can be used: the record after the last entry
    in effect always has kind 0 and ends the redo range. Audio thread (Clear also
    inside the part's Clear).
*/
class UndoHistory
{
public:
    struct Entry
    {
        SecondaryLoop* firstLoop = nullptr;         // kind 1: the loop; kind 5: first erased
        SecondaryLoop* lastLoop = nullptr;          // kind 5: last erased
        NonRhythmicalLoop* firstFreeLoop = nullptr; // kind 2: the loop; kind 5: first erased
        NonRhythmicalLoop* lastFreeLoop = nullptr;  // kind 5: last erased
        uint32_t firstNumber = 0;                   // kind 1: multiplier; kinds 3, 4: step
        uint32_t secondNumber = 0;                  // kind 1: multiplier; kinds 3, 4: new multiplier
        uint32_t channel = 0;                       // kind 5
        bool mainLoopErased = false;                // kind 5
        uint32_t kind = 0;
    };

    enum Kind : uint32_t
    {
        none = 0,
        secondaryLoop = 1,
        nonRhythmicalLoop = 2,
        doubling = 3,
        extension = 4,
        erase = 5
    };

    static constexpr uint32_t numEntries = 512;

    UndoHistory() = default;

    void SetOwner (Part* part) noexcept { owner = part; }

    /** Forgets every entry; the last input and channel are kept. */
    void Clear() noexcept;

    void AddSecondaryLoop (SecondaryLoop* loop, uint32_t multiplier, uint32_t sameMultiplier) noexcept;
    void AddNonRhythmicalLoop (NonRhythmicalLoop* loop) noexcept;
    void AddDoubling (uint32_t step, uint32_t newMultiplier) noexcept;
    void AddExtension (uint32_t step, uint32_t newMultiplier) noexcept;
    void AddErase (uint32_t channel, bool mainLoopErased, SecondaryLoop* first, SecondaryLoop* last,
                   NonRhythmicalLoop* firstFree, NonRhythmicalLoop* lastFree) noexcept;

    /** Undoes the last entry in effect; returns its kind, 0 when there is none. */
    uint32_t Undo (MainLoop* mainLoop) noexcept;

    /** Redoes the first undone entry; returns its kind, 0 when there is none. */
    uint32_t Redo (MainLoop* mainLoop) noexcept;

    bool CanUndo() const noexcept { return canUndo; }
    bool CanRedo() const noexcept { return canRedo; }
    uint32_t GetCount() const noexcept { return count; }
    const Entry& GetEntry (uint32_t index) const noexcept { return entries[index]; }

    /** Input and output channel of the loop touched by the last undo or redo of kind 1 or 2. */
    uint32_t GetLastInput() const noexcept { return lastInput; }
    uint32_t GetLastChannel() const noexcept { return lastChannel; }

private:
    void Add (const Entry& entry) noexcept;
    void Apply (const Entry& entry, bool undo, MainLoop* mainLoop) noexcept;

    Part* owner = nullptr;
    bool canUndo = false;
    bool canRedo = false;
    Entry entries[numEntries];
    uint32_t count = 0;
    uint32_t lastInput = 0;
    uint32_t lastChannel = 0;
};
} // namespace Work
