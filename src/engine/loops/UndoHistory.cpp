/*
 * Keeps the part's undo log as an array with a cursor: entries below count can be undone, and the
 * entry at count, unless marked none, can be redone. Each entry holds its kind and the loops or
 * numbers it affects. Apply sets the undone, erased or muted flags, or changes the owner's
 * multiplier, toward the undone or redone state. Loops are only flagged here, never released.
 */
#include "engine/loops/UndoHistory.h"

#include "engine/loops/MainLoop.h"
#include "engine/loops/NonRhythmicalLoop.h"
#include "engine/loops/Part.h"
#include "engine/loops/SecondaryLoop.h"

namespace Work
{
void UndoHistory::Clear() noexcept
{
    for (auto& e : entries)
        e = {};

    count = 0;
    canUndo = canRedo = false;
}

void UndoHistory::Add (const Entry& entry) noexcept
{
    // The last slot stays free so there is always room for the none mark after the newest entry; a
    // full history drops new entries.
    if (count >= numEntries - 1)
        return;

    entries[count] = entry;
    canUndo = true;
    canRedo = false;
    ++count;

    // Marking the next slot none ends the redo chain, so entries undone before this Add can no
    // longer be redone.
    if (count < numEntries)
        entries[count].kind = none;
}

void UndoHistory::AddSecondaryLoop (SecondaryLoop* loop, uint32_t multiplier, uint32_t sameMultiplier) noexcept
{
    Entry e;
    e.kind = secondaryLoop;
    e.firstLoop = loop;
    e.firstNumber = multiplier;
    // Both numbers hold the multiplier when the loop stopped; Undo restores the first one as the
    // step.
    e.secondNumber = sameMultiplier;
    Add (e);
}

void UndoHistory::AddNonRhythmicalLoop (NonRhythmicalLoop* loop) noexcept
{
    Entry e;
    e.kind = nonRhythmicalLoop;
    e.firstFreeLoop = loop;
    Add (e);
}

void UndoHistory::AddDoubling (uint32_t step, uint32_t newMultiplier) noexcept
{
    Entry e;
    e.kind = doubling;
    e.firstNumber = step;
    e.secondNumber = newMultiplier;
    Add (e);
}

void UndoHistory::AddExtension (uint32_t step, uint32_t newMultiplier) noexcept
{
    Entry e;
    e.kind = extension;
    e.firstNumber = step;
    e.secondNumber = newMultiplier;
    Add (e);
}

void UndoHistory::AddErase (uint32_t channel, bool mainLoopErased, SecondaryLoop* first, SecondaryLoop* last,
                            NonRhythmicalLoop* firstFree, NonRhythmicalLoop* lastFree) noexcept
{
    Entry e;
    e.kind = erase;
    e.channel = channel;
    e.mainLoopErased = mainLoopErased;
    e.firstLoop = first;
    e.lastLoop = last;
    e.firstFreeLoop = firstFree;
    e.lastFreeLoop = lastFree;
    Add (e);
}

uint32_t UndoHistory::Undo (MainLoop* mainLoop) noexcept
{
    if (!canUndo || count == 0)
        return none;

    --count;
    canUndo = count != 0;
    canRedo = true;

    const auto& e = entries[count];
    Apply (e, true, mainLoop);

    // The step comes from the entry's first number: the step before a doubling or extension, or
    // the multiplier for a secondary loop.
    if (owner != nullptr)
        owner->step = e.firstNumber;

    return e.kind;
}

uint32_t UndoHistory::Redo (MainLoop* mainLoop) noexcept
{
    // count never reaches the reserved last slot, which keeps Redo within the array.
    if (!canRedo || count >= numEntries - 1)
        return none;

    ++count;
    canUndo = true;
    // Redo stays possible while the next entry is not the none mark.
    canRedo = entries[count].kind != none;

    // The redone entry is the one the cursor just passed.
    const auto& e = entries[count - 1];
    Apply (e, false, mainLoop);
    return e.kind;
}

void UndoHistory::Apply (const Entry& e, bool undo, MainLoop* mainLoop) noexcept
{
    switch (e.kind)
    {
        case secondaryLoop:
            if (e.firstLoop != nullptr)
            {
                e.firstLoop->SetUndone (undo);
                // The input and channel of the loop last undone or redone are kept.
                lastInput = e.firstLoop->GetInput();
                lastChannel = e.firstLoop->GetOutput();
            }
            break;

        case nonRhythmicalLoop:
            if (e.firstFreeLoop != nullptr)
            {
                e.firstFreeLoop->SetUndone (undo);
                lastInput = e.firstFreeLoop->GetInput();
                lastChannel = e.firstFreeLoop->GetOutput();
            }
            break;

        case doubling:
            if (owner == nullptr)
                break;

            // A full history drops entries, so an undo may have left the value
            // unchanged: redo keeps the limit of the command it repeats.
            if (!undo)
            {
                // Redo doubles only within GrowthFits; undo halves only an even multiplier above
                // 1, so 1 and odd values stay as they are.
                if (owner->GrowthFits ((uint64_t) owner->multiplier * 2))
                    owner->multiplier *= 2;
            }
            else if (owner->multiplier > 1 && owner->multiplier % 2 == 0)
                owner->multiplier /= 2;
            break;

        case extension:
            if (owner == nullptr)
                break;

            if (!undo)
            {
                // Multiplier 5 and step 2: undo gives 3, redo gives 5 again; undo is skipped
                // unless the multiplier is above the step, so it never reaches 0.
                if (owner->GrowthFits ((uint64_t) owner->multiplier + e.firstNumber))
                    owner->multiplier += e.firstNumber;
            }
            else if (owner->multiplier > e.firstNumber)
                owner->multiplier -= e.firstNumber;
            break;

        case erase:
            if (e.mainLoopErased && mainLoop != nullptr)
                mainLoop->SetMuted (!undo);

            // The walk runs from first to last inclusive along the next links and touches only
            // loops on the entry's channel; loops appended after last are not reached.
            for (auto* loop = e.firstLoop; loop != nullptr; loop = loop == e.lastLoop ? nullptr : loop->next)
                if (loop->GetOutput() == e.channel)
                    loop->SetErased (!undo);

            for (auto* loop = e.firstFreeLoop; loop != nullptr; loop = loop == e.lastFreeLoop ? nullptr : loop->next)
                if (loop->GetOutput() == e.channel)
                    loop->SetErased (!undo);
            break;

        default:
            break;
    }
}
} // namespace Work
