/*
 * Runs one song part: it creates the main, secondary and non-rhythmical loops and keeps each kind
 * in a singly linked list ending at null. It notes every recording in progress in the table and
 * logs stops, erasures and length changes in the undo history. Process drives the audio: the main
 * loop records first and, once finished, sets the part length that secondary loops are created
 * from and recorded at, while non-rhythmical loops run on their own positions. The multiplier and
 * step are shared with the history, which changes them on undo and redo.
 */
#include "engine/loops/Part.h"

#include "engine/loops/LoopPosition.h"
#include "engine/loops/MainLoop.h"
#include "engine/loops/NonRhythmicalLoop.h"
#include "engine/loops/SecondaryLoop.h"

#include "core/ScrambledText.h"

namespace Work
{
namespace
{
// Walks the next links to the null at the end and links the loop there, so each list keeps
// creation order.
template <typename Loop>
void Append (Loop*& list, Loop* loop) noexcept
{
    Loop** link = &list;

    while (*link != nullptr)
        link = &(*link)->next;

    *link = loop;
}

template <typename Loop>
void ReleaseAll (Loop*& list) noexcept
{
    while (list != nullptr)
    {
        // The next link is read before Release is called, so the walk does not depend on the loop
        // afterwards.
        Loop* next = list->next;
        list->Release();
        list = next;
    }
}

/** The first loop of a list that records input onto channel and has no planned end. */
template <typename Loop>
Loop* FindStoppable (Loop* list, uint32_t input, uint32_t channel) noexcept
{
    // Only the first match counts, so with two loops on the same input and channel each stop call
    // plans the end of the earliest one whose end is still open.
    for (auto* loop = list; loop != nullptr; loop = loop->next)
        if (loop->IsRecording() && !loop->IsEndPlanned() && loop->GetInput() == input && loop->GetOutput() == channel)
            return loop;

    return nullptr;
}

template <typename Loop>
const Loop* FindRecordingOnto (const Loop* list, uint32_t channel) noexcept
{
    for (auto* loop = list; loop != nullptr; loop = loop->next)
        if (loop->IsRecording() && loop->GetOutput() == channel)
            return loop;

    return nullptr;
}

/** Erases the loops of a list on the channel; the first and last affected are noted. */
template <typename Loop>
void EraseLoops (Loop* list, uint32_t channel, Loop*& first, Loop*& last) noexcept
{
    for (auto* loop = list; loop != nullptr; loop = loop->next)
    {
        // Loops already erased are skipped, so first and last mark only loops this call changed;
        // loops between them on other channels are left alone, here and when the history replays
        // the range.
        if (loop->GetOutput() != channel || loop->IsErased())
            continue;

        loop->SetErased (true);

        if (first == nullptr)
            first = loop;

        last = loop;
    }
}
} // namespace

Part::Part (char letter)
{
    static constexpr auto word = ScrambleText<5> ("Part ");
    char plain[word.storedSize];
    // UnscrambleInto writes the text into plain; at most six characters are copied so that name
    // keeps room for the letter and a terminating zero from its initialization.
    const char* text = word.UnscrambleInto (plain);
    uint32_t i = 0;

    for (; text[i] != 0 && i + 2 < sizeof (name); ++i)
        name[i] = text[i];

    name[i] = letter;
    // The history needs its owner to change the multiplier and step on undo and redo.
    history.SetOwner (this);
}

Part::~Part() { Clear(); }

void Part::Clear()
{
    if (mainLoop != nullptr)
        mainLoop->Release();

    mainLoop = nullptr;
    // Each list is released loop by loop and left null; the latencies are not touched.
    ReleaseAll (secondaryLoops);
    ReleaseAll (freeLoops);
    history.Clear();
    table.Clear();

    for (auto& row : matrix)
        row = 0;

    position = previousPosition = 0;
    multiplier = step = 1;
    memoryShortages = 0;
}

bool Part::StartMainLoop (uint32_t input, uint32_t channel, uint32_t channels, uint32_t delay)
{
    // A part has one main loop; a second start is refused until Clear or a discard removes it.
    if (mainLoop != nullptr)
        return false;

    mainLoop = MainLoop::Create (input, channel, channels);

    if (mainLoop == nullptr)
        return false;

    mainLoop->StartRecording (delay);
    // The entry uses the loop's own channel count, the value that every later Remove must match.
    table.Add (input, channel, mainLoop->GetChannels());
    return true;
}

void Part::StopMainLoopRecording (uint32_t delay)
{
    // A repeated stop, or one after the end is planned or the recording is over, does nothing.
    if (mainLoop == nullptr || !mainLoop->IsRecording() || mainLoop->IsStopping())
        return;

    mainLoop->StopRecording (delay);
    table.Remove (mainLoop->GetInput(), mainLoop->GetOutput(), mainLoop->GetChannels());

    // A stop before the first sample ends the recording at once with length 0; the empty loop is
    // dropped so no zero length is ever played or used for wrapping.
    if (!mainLoop->IsRecording() && mainLoop->GetLength() == 0)
        DiscardMainLoop();
}

void Part::DiscardMainLoop() noexcept
{
    // Remove does nothing when no entry matches, so discarding after a stop has already removed
    // the entry is harmless.
    table.Remove (mainLoop->GetInput(), mainLoop->GetOutput(), mainLoop->GetChannels());
    mainLoop->Release();
    mainLoop = nullptr;
    // Positions return to 0 because the part length they were wrapped to no longer exists.
    position = previousPosition = 0;
}

bool Part::StartLoop (uint32_t input, uint32_t channel, uint32_t channels, uint32_t delay, uint32_t type, bool reverse)
{
    // Type 1 needs no main loop, since a free loop sets its own length.
    if (type == 1)
    {
        auto* loop = NonRhythmicalLoop::Create (input, channel, channels, reverse);

        if (loop == nullptr)
            return false;

        loop->StartRecording (delay);
        table.Add (input, channel, loop->GetChannels());
        Append (freeLoops, loop);
        return true;
    }

    if (type > 8 || !HasMainLoopFinished())
        return false;

    const uint64_t main = mainLoop->GetLength();
    const uint64_t whole = main * multiplier;
    // The index is the type; slot 1 is never read because type 1 returned above. With L a multiple
    // of 12 the fractions are exact: L = 48000 and multiplier 3 give type 7 a length of 144000 / 3
    // = 48000.
    const uint64_t lengths[] = { whole, 0, main, main / 2, main / 3, main / 4, whole / 2, whole / 3, whole / 4 };
    const uint64_t length = lengths[type];

    // A zero length or one beyond 32 bits is refused rather than created.
    if (length == 0 || length > UINT32_MAX)
        return false;

    auto* loop = SecondaryLoop::Create (input, channel, channels, (uint32_t) length);

    if (loop == nullptr)
        return false;

    loop->StartRecording (delay);
    table.Add (input, channel, loop->GetChannels());
    Append (secondaryLoops, loop);
    return true;
}

void Part::StopRecording (uint32_t input, uint32_t channel, uint32_t delay)
{
    // Secondary loops are searched first, so when both kinds record from input onto channel, the
    // secondary loop is the one stopped.
    if (auto* loop = FindStoppable (secondaryLoops, input, channel))
    {
        loop->StopRecording (delay);
        table.Remove (input, channel, loop->GetChannels());
        // The step for ExtendLength becomes the current multiplier, so after a secondary loop
        // stops at multiplier 3 each extension adds 3 more main lengths.
        step = multiplier;
        history.AddSecondaryLoop (loop, multiplier, multiplier);
        return;
    }

    if (auto* loop = FindStoppable (freeLoops, input, channel))
    {
        loop->StopRecording (delay);
        table.Remove (input, channel, loop->GetChannels());
        history.AddNonRhythmicalLoop (loop);
    }
}

bool Part::IsRecordingOn (uint32_t input, uint32_t channel) const noexcept
{
    for (auto* loop = secondaryLoops; loop != nullptr; loop = loop->next)
        if (loop->IsRecording() && loop->GetInput() == input && loop->GetOutput() == channel)
            return true;

    for (auto* loop = freeLoops; loop != nullptr; loop = loop->next)
        if (loop->IsRecording() && loop->GetInput() == input && loop->GetOutput() == channel)
            return true;

    return false;
}

uint32_t Part::GetRecordingInput (uint32_t channel) const noexcept
{
    if (auto* loop = FindRecordingOnto<SecondaryLoop> (secondaryLoops, channel))
        return loop->GetInput();

    if (auto* loop = FindRecordingOnto<NonRhythmicalLoop> (freeLoops, channel))
        return loop->GetInput();

    return 0;
}

bool Part::IsChannelRecording (uint32_t channel) const noexcept
{
    return FindRecordingOnto<SecondaryLoop> (secondaryLoops, channel) != nullptr ||
           FindRecordingOnto<NonRhythmicalLoop> (freeLoops, channel) != nullptr;
}

bool Part::EraseChannel (uint32_t channel)
{
    bool mainErased = false;

    // The main loop is muted rather than erased; one already muted does not count as a change.
    if (mainLoop != nullptr && mainLoop->GetOutput() == channel && !mainLoop->IsMuted())
    {
        mainLoop->SetMuted (true);
        mainErased = true;
    }

    SecondaryLoop *first = nullptr, *last = nullptr;
    NonRhythmicalLoop *firstFree = nullptr, *lastFree = nullptr;
    EraseLoops (secondaryLoops, channel, first, last);
    EraseLoops (freeLoops, channel, firstFree, lastFree);

    // Nothing new was silenced, so no history entry is logged.
    if (!mainErased && first == nullptr && firstFree == nullptr)
        return false;

    history.AddErase (channel, mainErased, first, last, firstFree, lastFree);
    return true;
}

bool Part::GrowthFits (uint64_t newMultiplier) const noexcept
{
    // Without a main loop the product is 0 and only the cap of maxMultiplier applies.
    const uint64_t main = mainLoop != nullptr ? mainLoop->GetLength() : 0;
    // L = 96000 allows 44739 by the product, so the cap of 64 decides; L = 100000000 allows at
    // most 42.
    return newMultiplier <= maxMultiplier && main * newMultiplier <= UINT32_MAX;
}

void Part::DoubleLength()
{
    // The check runs in 64 bits so a large multiplier cannot wrap before it is compared.
    if (!GrowthFits ((uint64_t) multiplier * 2))
        return;

    multiplier *= 2;
    // The entry keeps the step in force before the doubling, which Undo restores.
    history.AddDoubling (step, multiplier);
}

void Part::ExtendLength()
{
    // A step of 0 would add nothing yet still log an entry; Undo sets the step from whichever
    // entry it undoes, so it is checked here.
    if (step == 0 || !GrowthFits ((uint64_t) multiplier + step))
        return;

    multiplier += step;
    history.AddExtension (step, multiplier);
}

bool Part::HasMainLoopFinished() const noexcept { return mainLoop != nullptr && !mainLoop->IsRecording(); }

bool Part::IsMainLoopRecording() const noexcept { return mainLoop != nullptr && mainLoop->IsRecording(); }

// During the main loop's recording this is false even though the table holds its entry.
bool Part::IsRecordingLoops() const noexcept { return table.IsRecording() && !IsMainLoopRecording(); }

bool Part::IsFinishingRecording() const noexcept
{
    if (mainLoop != nullptr && mainLoop->IsRecording() && mainLoop->IsEndPlanned())
        return true;

    for (auto* loop = secondaryLoops; loop != nullptr; loop = loop->next)
        if (loop->IsRecording() && loop->IsEndPlanned())
            return true;

    for (auto* loop = freeLoops; loop != nullptr; loop = loop->next)
        if (loop->IsRecording() && loop->IsEndPlanned())
            return true;

    return false;
}

uint32_t Part::TakeMemoryShortages() noexcept
{
    // Reading clears the count, so each shortage is reported once.
    const uint32_t count = memoryShortages;
    memoryShortages = 0;
    return count;
}

uint32_t Part::GetMainLoopLength() const noexcept { return mainLoop != nullptr ? mainLoop->GetLength() : 0; }

uint32_t Part::GetPartLength() const noexcept
{
    if (!HasMainLoopFinished())
        return 0;

    const uint64_t main = mainLoop->GetLength();

    if (main == 0)
        return 0;

    // Every change of the multiplier keeps this product within 32 bits; the
    // limit here only guards that.
    const uint64_t most = UINT32_MAX / main;
    // For example L = 96000 and multiplier 4 give T = 384000.
    return (uint32_t) (main * (multiplier < most ? multiplier : most));
}

void Part::SetLatencies (uint32_t input, uint32_t output) noexcept
{
    inputLatency = input;
    outputLatency = output;
}

uint32_t Part::GetActiveInputs (const uint32_t* rows, uint32_t channel) noexcept
{
    // A null copy or a row at or beyond matrixRows reads as no active inputs.
    return rows != nullptr && channel < matrixRows ? rows[channel] : 0;
}

uint32_t Part::Undo() noexcept { return history.Undo (mainLoop); }

uint32_t Part::Redo() noexcept { return history.Redo (mainLoop); }

uint32_t Part::Process (const float* const* inputs, float* const* outputs, uint32_t count, bool reverse)
{
    // The matrix is rebuilt each block by the loops that play into it.
    for (auto& row : matrix)
        row = 0;

    // previousPosition is where this block starts; position becomes where the next one starts.
    previousPosition = position;

    // The device latencies, less the half block that the block timing already covers.
    int64_t compensation = (int64_t) inputLatency + outputLatency;

    // Latencies of 256 each with a block of 512 give 512 - 256 = 256; a total not above half the
    // block is used whole.
    if (compensation > count / 2)
        compensation -= count / 2;

    // Secondary loops are handled inside ProcessMainLoop, so without a main loop they neither
    // record nor play.
    if (mainLoop != nullptr)
        ProcessMainLoop (inputs, outputs, count, reverse, compensation);

    // Non-rhythmical loops follow only the part's direction, not its position or length.
    for (auto* loop = freeLoops; loop != nullptr; loop = loop->next)
    {
        if (loop->IsRecording())
        {
            loop->Record (inputs, count);
            memoryShortages += loop->TakeMemoryShortage() ? 1 : 0;
        }
        else
            loop->PlayAtOwnPosition (outputs, reverse, count, matrix);
    }

    return count;
}

void Part::ProcessMainLoop (const float* const* inputs, float* const* outputs, uint32_t count, bool reverse,
                            int64_t compensation)
{
    if (mainLoop->IsRecording())
    {
        // The length before this block is added is the loop position of the block's first input
        // sample.
        const int64_t recorded = mainLoop->GetLength();
        mainLoop->Record (inputs, count);
        memoryShortages += mainLoop->TakeMemoryShortage() ? 1 : 0;

        // Until the end is planned the recording is not played, so its growing length is never
        // used for wrapping.
        if (!mainLoop->IsStopping())
            return; // not played until its end is planned

        if (!mainLoop->IsRecording() && mainLoop->GetLength() == 0)
        {
            DiscardMainLoop();
            return;
        }

        // The input at the start of this block is loop position `recorded`; the
        // loop plays ahead of it by the latency compensation.
        const uint32_t length = mainLoop->IsRecording() ? mainLoop->GetPlannedLength() : mainLoop->GetLength();
        // While still recording, the planned final length is the wrap; recorded 1000, compensation
        // 256, planned length 48000 and a block of 512 play from 1256 and leave position at 1768.
        mainLoop->Play (outputs, WrapPosition (recorded + compensation, length), false, count, matrix);
        position = WrapPosition (recorded + count + compensation, length);
        return;
    }

    const uint32_t length = mainLoop->GetLength();
    const uint32_t partLength = GetPartLength();

    // A finished loop that ended empty is discarded here too.
    if (length == 0 || partLength == 0)
    {
        DiscardMainLoop();
        return;
    }

    const int64_t p = previousPosition;
    // The main loop wraps at its own length L while the part position runs over T, so with
    // multiplier 2 it repeats twice per part cycle.
    mainLoop->Play (outputs, WrapPosition (p, length), reverse, count, matrix);
    position = WrapPosition (reverse ? p - count : p + count, partLength);

    // Input arrives late by the compensation, so it belongs earlier in the part: behind when
    // forward, ahead when reversed. p = 100, compensation 256 and T = 96000 give 95844.
    const uint32_t recordPosition = WrapPosition (reverse ? p + compensation : p - compensation, partLength);

    // Every secondary loop records this block before any of them plays it; each loop wraps the
    // record position to its own length.
    for (auto* loop = secondaryLoops; loop != nullptr; loop = loop->next)
    {
        loop->Record (inputs, recordPosition, reverse, count);
        memoryShortages += loop->TakeMemoryShortage() ? 1 : 0;
    }

    for (auto* loop = secondaryLoops; loop != nullptr; loop = loop->next)
        loop->Play (outputs, previousPosition, reverse, count, matrix);
}
} // namespace Work
