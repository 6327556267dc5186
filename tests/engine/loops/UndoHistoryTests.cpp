#include "engine/loops/PartRig.h"
#include "engine/loops/MainLoop.h"
#include "engine/loops/SecondaryLoop.h"
#include "engine/loops/UndoHistory.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Work;
using Work::Testing::PartRig;
using Work::Testing::ScopedDataPool;

namespace
{
/** Records a secondary loop of the given type from input 0 onto channel, stopped a block later. */
SecondaryLoop* RecordSecondary (PartRig& rig, uint32_t channel, uint32_t type = 2)
{
    rig.part.StartLoop (0, channel, 1, 0, type, false);
    rig.Block();
    rig.part.StopRecording (0, channel, 0);
    rig.Block();

    SecondaryLoop* last = rig.part.GetSecondaryLoops();

    while (last != nullptr && last->next != nullptr)
        last = last->next;

    return last;
}
} // namespace

TEST (UndoHistory, ANewEntryAfterUndosEndsTheRedoRange)
{
    ScopedDataPool scope;
    PartRig rig (64);
    rig.RecordMainLoop (240);

    auto* a = RecordSecondary (rig, 1);
    auto* b = RecordSecondary (rig, 2);
    EXPECT_EQ (rig.part.Undo(), UndoHistory::secondaryLoop);
    EXPECT_EQ (rig.part.Undo(), UndoHistory::secondaryLoop);
    EXPECT_TRUE (a->IsUndone() && b->IsUndone());
    EXPECT_FALSE (rig.part.GetHistory().CanUndo());

    auto* c = RecordSecondary (rig, 3);
    EXPECT_FALSE (rig.part.GetHistory().CanRedo());
    EXPECT_EQ (rig.part.Undo(), UndoHistory::secondaryLoop);
    EXPECT_TRUE (c->IsUndone());
    EXPECT_EQ (rig.part.GetHistory().GetLastChannel(), 3u);
    EXPECT_EQ (rig.part.Redo(), UndoHistory::secondaryLoop);
    EXPECT_FALSE (c->IsUndone());
    EXPECT_FALSE (rig.part.GetHistory().CanRedo());
    EXPECT_EQ (rig.part.Redo(), 0u);
    EXPECT_TRUE (a->IsUndone() && b->IsUndone());
}

TEST (UndoHistory, LengthChangesUndoAndRedoOnTheMultiplier)
{
    ScopedDataPool scope;
    PartRig rig (64);
    rig.RecordMainLoop (120);

    for (int i = 0; i < 5; ++i)
        rig.part.DoubleLength();

    ASSERT_EQ (rig.part.GetMultiplier(), 32u);
    rig.part.DoubleLength();
    EXPECT_EQ (rig.part.GetMultiplier(), 64u);
    EXPECT_EQ (rig.part.Undo(), UndoHistory::doubling);
    EXPECT_EQ (rig.part.GetMultiplier(), 32u);
    EXPECT_EQ (rig.part.Redo(), UndoHistory::doubling);
    EXPECT_EQ (rig.part.GetMultiplier(), 64u);

    // The unchecked undo of an extension leaves a multiplier that is not larger than the step.
    Part owner ('B');
    UndoHistory history;
    history.SetOwner (&owner);
    history.AddExtension (1, 2); // owner is at 1: undo must not reach 0
    EXPECT_EQ (history.Undo (nullptr), UndoHistory::extension);
    EXPECT_EQ (owner.GetMultiplier(), 1u);
    EXPECT_EQ (owner.GetStep(), 1u) << "undo sets the step to the entry's first number";
}

TEST (UndoHistory, HoldsAtMost511Entries)
{
    Part owner ('A');
    UndoHistory history;
    history.SetOwner (&owner);

    for (uint32_t i = 0; i < 512; ++i)
        history.AddDoubling (1, 2);

    EXPECT_EQ (history.GetCount(), 511u);
    EXPECT_EQ (history.GetEntry (511).kind, 0u);

    for (uint32_t i = 0; i < 511; ++i)
        EXPECT_EQ (history.Undo (nullptr), UndoHistory::doubling) << i;

    EXPECT_EQ (history.GetCount(), 0u);
    EXPECT_FALSE (history.CanUndo());
    EXPECT_EQ (history.Undo (nullptr), 0u);

    for (uint32_t i = 0; i < 511; ++i)
        EXPECT_EQ (history.Redo (nullptr), UndoHistory::doubling) << i;

    EXPECT_FALSE (history.CanRedo());
    EXPECT_EQ (history.Redo (nullptr), 0u);
}

TEST (UndoHistory, AFullHistoryKeepsTheMultiplierWithin1To64)
{
    // A full history drops entries, so an undo can leave the multiplier as it is
    // (an odd value does not halve) and the redo that follows must not take it
    // past 64. Steps: L records a secondary loop, D doubles, E extends, U undoes,
    // R redoes; the history is first filled up with loops.
    struct Case
    {
        const char* name;
        uint32_t loops;
        const char* steps;
        uint32_t multiplier;
    };

    const Case cases[] = {
        // 511 entries at 32; the extension to 33 is dropped, the doubling's undo
        // leaves 33 and its redo used to give 66.
        { "redo of a doubling", 506, "DDDDDEUR", 33 },
        // 511 entries at 12; dropped growth to 50, then a loop and an extension by
        // 25 take the place of undone entries; after undoing to an odd 25, the two
        // redos used to give 50 and 75.
        { "redo of an extension", 507, "DEDDDDEEULUEUURR", 50 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedDataPool scope;
        PartRig rig (64);
        rig.RecordMainLoop (120);

        for (uint32_t i = 0; i < c.loops; ++i)
            RecordSecondary (rig, 1);

        uint32_t lowest = Part::maxMultiplier, highest = 1;

        for (const char* step = c.steps; *step != 0; ++step)
        {
            switch (*step)
            {
                case 'L':
                    RecordSecondary (rig, 1);
                    break;
                case 'D':
                    rig.part.DoubleLength();
                    break;
                case 'E':
                    rig.part.ExtendLength();
                    break;
                case 'U':
                    rig.part.Undo();
                    break;
                default:
                    rig.part.Redo();
                    break;
            }

            lowest = std::min (lowest, rig.part.GetMultiplier());
            highest = std::max (highest, rig.part.GetMultiplier());
        }

        EXPECT_GE (lowest, 1u);
        EXPECT_LE (highest, Part::maxMultiplier);
        EXPECT_EQ (rig.part.GetHistory().GetCount(), 511u);
        EXPECT_EQ (rig.part.GetMultiplier(), c.multiplier);
    }
}

TEST (UndoHistory, UndoSetsTheStepAndAZeroStepExtensionKeepsRedo)
{
    ScopedDataPool scope;
    PartRig rig (64);
    rig.RecordMainLoop (120);
    rig.part.DoubleLength();
    rig.part.DoubleLength();

    RecordSecondary (rig, 1);
    EXPECT_EQ (rig.part.GetStep(), 4u) << "stopping a secondary recording sets the step to the multiplier";
    rig.part.ExtendLength();
    EXPECT_EQ (rig.part.GetMultiplier(), 8u);
    rig.part.Undo();
    rig.part.Undo();
    EXPECT_EQ (rig.part.GetStep(), 4u) << "kind 1 restores the multiplier it stored";

    ASSERT_TRUE (rig.part.EraseChannel (1));
    rig.part.Undo();
    EXPECT_EQ (rig.part.GetStep(), 0u) << "undoing an erase leaves step 0";
    ASSERT_TRUE (rig.part.GetHistory().CanRedo());

    const uint32_t count = rig.part.GetHistory().GetCount();
    rig.part.ExtendLength();
    EXPECT_EQ (rig.part.GetMultiplier(), 4u);
    EXPECT_EQ (rig.part.GetHistory().GetCount(), count);
    EXPECT_TRUE (rig.part.GetHistory().CanRedo()) << "an extension by 0 must not discard the redo range";
}

TEST (UndoHistory, EraseUndoRestoresOnlyItsRangeOnItsChannel)
{
    ScopedDataPool scope;
    PartRig rig (64);
    rig.RecordMainLoop (120);
    auto* s1 = RecordSecondary (rig, 1);
    auto* s2 = RecordSecondary (rig, 2);
    auto* s3 = RecordSecondary (rig, 1);

    ASSERT_TRUE (rig.part.EraseChannel (1));
    EXPECT_TRUE (s1->IsErased() && s3->IsErased());
    EXPECT_FALSE (s2->IsErased());

    auto* s4 = RecordSecondary (rig, 1);
    ASSERT_TRUE (rig.part.EraseChannel (1));
    EXPECT_TRUE (s4->IsErased());

    rig.part.Undo(); // the second erase
    EXPECT_FALSE (s4->IsErased());
    EXPECT_TRUE (s1->IsErased() && s3->IsErased());
    rig.part.Undo(); // s4's recording
    rig.part.Undo(); // the first erase
    EXPECT_FALSE (s1->IsErased() || s3->IsErased());
    EXPECT_FALSE (rig.part.GetMainLoop()->IsMuted());

    ASSERT_TRUE (rig.part.EraseChannel (0));
    EXPECT_TRUE (rig.part.GetMainLoop()->IsMuted());
    rig.part.Undo();
    EXPECT_FALSE (rig.part.GetMainLoop()->IsMuted());
    rig.part.Redo();
    EXPECT_TRUE (rig.part.GetMainLoop()->IsMuted());
}
