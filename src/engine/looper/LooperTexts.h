#pragma once

#include <cstdint>

namespace Work
{
/** The looper's own messages: why a command does not proceed. */
enum class LooperText
{
    ChannelBusy,
    StartTransportFirst,
    MainLoopTakenByOtherInput,
    NothingToUndo,
    UndoWhileMainLoopRecords,
    NothingToRedo,
    StartStopNothingRecorded,
    ResyncNothingRecorded,
    ResyncWhileRecording,
    LengthWhileRecording,
    LengthWithoutMainLoop,
    DirectionWhileRecording,
    DirectionNothingRecorded,
    MoveCursorWhileMainLoopRecords,
    MoveCursorWhileRecording,
    SelectChannelWhileMainLoopRecords,
    SelectChannelBeforeMainLoop,
    SelectChannelWhileRecording,
    ResetWhilePlaying,
    NothingToReset,
    NonRhythmicalWhileRecording,
    DivisionWhileRecording,
    DivisionWithoutMainLoop,
    EraseWhileRecording,
    NothingToErase,
    AudioMemoryFull,
};

/** Room for the longest looper text and its terminator. */
constexpr int looperTextCapacity = 96;

/** Unscrambles a text into the caller's array; no allocation, safe on the audio thread. */
void GetLooperText (LooperText text, char (&destination)[looperTextCapacity]) noexcept;
} // namespace Work
