#pragma once

#include "engine/loops/MainLoop.h"
#include "engine/loops/NonRhythmicalLoop.h"
#include "engine/loops/Part.h"
#include "engine/loops/SecondaryLoop.h"

namespace Work::Testing
{
/** Calls visit on every loop of a part: the main loop, then the secondary and the
    non-rhythmical loops in list order. */
template <typename Visit>
void ForEachLoop (const Part& part, Visit&& visit)
{
    if (const auto* main = part.GetMainLoop())
        visit (*main);

    for (const auto* loop = part.GetSecondaryLoops(); loop != nullptr; loop = loop->next)
        visit (*loop);

    for (const auto* loop = part.GetNonRhythmicalLoops(); loop != nullptr; loop = loop->next)
        visit (*loop);
}
} // namespace Work::Testing
