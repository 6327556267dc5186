/*
 * Maps each LooperText value to its stored text and unscrambles it into a caller's fixed array, so
 * the audio thread can get a message without allocating. Each text is kept as a scrambled constant
 * whose size parameter differs per text. GetLooperText picks the constant with a switch that has a
 * case for every enumerator, and Load hands it to UnscrambleInto.
 */
#include "engine/looper/LooperTexts.h"

#include "core/ScrambledText.h"

namespace Work
{
namespace
{
// The template takes whatever size parameter the constant has, while the destination is always
// looperTextCapacity bytes; the largest size here, 83, is below that capacity of 96.
template <int length>
void Load (const ScrambledText<length>& stored, char (&destination)[looperTextCapacity]) noexcept
{
    stored.UnscrambleInto (destination);
}

// Each text with the most characters its place allows.
constexpr auto channelBusy = ScrambleText<62> ("Another recording is running on this loop channel");
constexpr auto startTransportFirst = ScrambleText<31> ("Start the transport to record");
constexpr auto mainLoopTaken = ScrambleText<53> ("Another input is recording the main loop");
constexpr auto nothingToUndo = ScrambleText<15> ("Nothing to undo");
constexpr auto undoWhileMain = ScrambleText<38> ("Finish the main loop before undo");
constexpr auto nothingToRedo = ScrambleText<15> ("Nothing to redo");
constexpr auto startNothingRecorded = ScrambleText<34> ("Nothing recorded yet to play");
constexpr auto resyncNothingRecorded = ScrambleText<34> ("Nothing recorded yet to resync");
constexpr auto directionNothingRecorded = ScrambleText<34> ("Nothing recorded yet to reverse");
constexpr auto resyncWhileRecording = ScrambleText<28> ("Stop recording to resync");
constexpr auto lengthWhileRecording = ScrambleText<43> ("Stop recording to change the length");
constexpr auto lengthWithoutMain = ScrambleText<54> ("Record a main loop before changing the length");
constexpr auto directionWhileRecording = ScrambleText<39> ("Stop recording to change direction");
constexpr auto moveWhileMain = ScrambleText<44> ("Finish the main loop to move the cursor");
constexpr auto selectWhileMain = ScrambleText<44> ("Finish the main loop to choose a channel");
constexpr auto moveWhileRecording = ScrambleText<64> ("This channel is recording: the cursor cannot move off it");
constexpr auto selectWhileRecording = ScrambleText<64> ("This channel is recording: no other channel can be chosen");
// The largest size parameter in the table.
constexpr auto selectBeforeMain =
    ScrambleText<83> ("Record a main loop before choosing loop channels with more than one cursor");
constexpr auto resetWhilePlaying = ScrambleText<47> ("Stop the transport before resetting the loops");
constexpr auto nothingToReset = ScrambleText<16> ("Nothing to reset");
constexpr auto nonRhythmicalWhileRecording = ScrambleText<53> ("Stop recording to switch non-rhythmical loops");
constexpr auto divisionWhileRecording = ScrambleText<46> ("Stop recording to change the loop division");
constexpr auto divisionWithoutMain = ScrambleText<56> ("Record a main loop before choosing a loop division");
constexpr auto eraseWhileRecording = ScrambleText<37> ("Stop recording to erase a channel");
constexpr auto nothingToErase = ScrambleText<16> ("Nothing to erase");
// Posted by the looper's block processing when the current Part reports memory shortages after a
// block.
constexpr auto audioMemoryFull = ScrambleText<56> ("The audio memory is full: recordings lose their audio");
} // namespace

void GetLooperText (LooperText text, char (&destination)[looperTextCapacity]) noexcept
{
    // Each case returns the void result of Load, so no case falls through to the next one or to
    // the line after the switch.
    switch (text)
    {
        case LooperText::ChannelBusy:
            return Load (channelBusy, destination);
        case LooperText::StartTransportFirst:
            return Load (startTransportFirst, destination);
        case LooperText::MainLoopTakenByOtherInput:
            return Load (mainLoopTaken, destination);
        case LooperText::NothingToUndo:
            return Load (nothingToUndo, destination);
        case LooperText::UndoWhileMainLoopRecords:
            return Load (undoWhileMain, destination);
        case LooperText::NothingToRedo:
            return Load (nothingToRedo, destination);
        case LooperText::StartStopNothingRecorded:
            return Load (startNothingRecorded, destination);
        case LooperText::ResyncNothingRecorded:
            return Load (resyncNothingRecorded, destination);
        case LooperText::DirectionNothingRecorded:
            return Load (directionNothingRecorded, destination);
        case LooperText::ResyncWhileRecording:
            return Load (resyncWhileRecording, destination);
        case LooperText::LengthWhileRecording:
            return Load (lengthWhileRecording, destination);
        case LooperText::LengthWithoutMainLoop:
            return Load (lengthWithoutMain, destination);
        case LooperText::DirectionWhileRecording:
            return Load (directionWhileRecording, destination);
        case LooperText::MoveCursorWhileMainLoopRecords:
            return Load (moveWhileMain, destination);
        case LooperText::SelectChannelWhileMainLoopRecords:
            return Load (selectWhileMain, destination);
        case LooperText::MoveCursorWhileRecording:
            return Load (moveWhileRecording, destination);
        case LooperText::SelectChannelWhileRecording:
            return Load (selectWhileRecording, destination);
        case LooperText::SelectChannelBeforeMainLoop:
            return Load (selectBeforeMain, destination);
        case LooperText::ResetWhilePlaying:
            return Load (resetWhilePlaying, destination);
        case LooperText::NothingToReset:
            return Load (nothingToReset, destination);
        case LooperText::NonRhythmicalWhileRecording:
            return Load (nonRhythmicalWhileRecording, destination);
        case LooperText::DivisionWhileRecording:
            return Load (divisionWhileRecording, destination);
        case LooperText::DivisionWithoutMainLoop:
            return Load (divisionWithoutMain, destination);
        case LooperText::EraseWhileRecording:
            return Load (eraseWhileRecording, destination);
        case LooperText::NothingToErase:
            return Load (nothingToErase, destination);
        case LooperText::AudioMemoryFull:
            return Load (audioMemoryFull, destination);
    }

    // Reached only for a value that matches no enumerator, such as an integer cast to LooperText;
    // the caller then gets an empty, terminated string.
    destination[0] = 0;
}
} // namespace Work
