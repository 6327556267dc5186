/*
 * Holds the looper's user messages in a chained byte form built at compile time. GetLooperText
 * copies the one it is asked for into a buffer of looperTextCapacity bytes and restores the text
 * there in place, ending it with a zero. Several LooperText values share one message.
 */
#include "engine/LooperTexts.h"

#include "core/ByteTools.h"

#include <array>
#include <cstddef>

namespace Work
{
namespace
{
/** A text in its stored form: start byte, length byte, then each character chained to
    the byte before it. Built at compile time, so the program holds no readable copy. */
template <size_t maxLength, size_t N> consteval std::array<uint8_t, N + 1> Stored (const char (&text)[N])
{
    // N counts the literal's terminating zero, so the text has N - 1 characters.
    static_assert (N - 1 <= maxLength, "text longer than its place allows");
    // Load copies all N + 1 stored bytes into the destination, so they have to fit.
    static_assert (N + 1 <= looperTextCapacity, "text longer than the unscramble buffer");

    constexpr uint8_t start = (uint8_t) (N * 37 + 11);
    std::array<uint8_t, N + 1> bytes{};
    bytes[0] = start;
    // The length byte is start + (N - 1) + 51, from which Unscramble gets the length back; for
    // "Nothing to undo", N is 16, so the difference gives 15.
    bytes[1] = (uint8_t) (start + (N - 1) + 51);

    // Each character is added to the byte before it in the chain, so every stored byte depends on
    // all earlier ones.
    for (size_t k = 0; k + 1 < N; ++k)
        bytes[k + 2] = (uint8_t) (bytes[k + 1] + (uint8_t) text[k] + 51);

    return bytes;
}

/** Unscrambles in place: the bytes then start with the zero-terminated text. */
void Unscramble (uint8_t* b) noexcept
{
    // Undoes the length byte; the uint8_t arithmetic wraps the same way Stored's did, so the
    // subtraction gives the count back.
    const uint8_t length = (uint8_t) (b[1] - b[0] - 51);
    // The previous chain byte is kept in a variable because the writes below overwrite the front
    // of the buffer.
    uint8_t previous = b[1];

    for (int i = 0; i < length; ++i)
    {
        const uint8_t current = b[i + 2];
        // Writing at index i while reading at i + 2 never overwrites a byte still to be read.
        b[i] = (uint8_t) (current - previous - 51);
        previous = current;
    }

    // The zero goes at index length, inside the N + 1 bytes copied.
    b[length] = 0;
}

template <size_t N> void Load (const std::array<uint8_t, N>& stored, char (&destination)[looperTextCapacity]) noexcept
{
    auto* bytes = reinterpret_cast<uint8_t*> (destination);
    // Copies the stored bytes into the caller's buffer; the constants themselves are never
    // changed.
    CopyBytes (bytes, stored.data (), (uint32_t) N);
    Unscramble (bytes);
}

// The second template argument of each text is the most characters its place allows.
constexpr auto channelBusy = Stored<62> ("Another recording is running on this loop channel");
constexpr auto startTransportFirst = Stored<31> ("Start the transport to record");
constexpr auto mainLoopTaken = Stored<53> ("Another input is recording the main loop");
constexpr auto nothingToUndo = Stored<15> ("Nothing to undo");
constexpr auto undoWhileMain = Stored<38> ("Finish the main loop before undo");
constexpr auto nothingToRedo = Stored<15> ("Nothing to redo");
constexpr auto nothingRecorded = Stored<34> ("Nothing has been recorded yet");
constexpr auto resyncWhileRecording = Stored<28> ("Stop recording to resync");
constexpr auto lengthWhileRecording = Stored<43> ("Stop recording to change the length");
constexpr auto lengthWithoutMain = Stored<54> ("Record a main loop before changing the length");
constexpr auto directionWhileRecording = Stored<39> ("Stop recording to change direction");
constexpr auto moveWhileMain = Stored<44> ("Finish the main loop to move the cursor");
constexpr auto cursorCarriesNoRecording =
    Stored<64> ("This channel is recording: turn on recording follows the cursor");
constexpr auto selectBeforeMain =
    Stored<83> ("Record a main loop before choosing loop channels with more than one cursor");
constexpr auto resetWhilePlaying = Stored<47> ("Stop the transport before resetting the loops");
constexpr auto nothingToReset = Stored<16> ("Nothing to reset");
constexpr auto nonRhythmicalWhileRecording = Stored<53> ("Stop recording to switch non-rhythmical loops");
constexpr auto divisionWhileRecording = Stored<46> ("Stop recording to change the loop division");
constexpr auto divisionWithoutMain = Stored<56> ("Record a main loop before choosing a loop division");
constexpr auto eraseWhileRecording = Stored<37> ("Stop recording to erase a channel");
constexpr auto nothingToErase = Stored<16> ("Nothing to erase");
} // namespace

// Each case copies and restores one text; values with no case of their own share another value's
// message.
void GetLooperText (LooperText text, char (&destination)[looperTextCapacity]) noexcept
{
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
        case LooperText::ResyncNothingRecorded:
        case LooperText::DirectionNothingRecorded:
            return Load (nothingRecorded, destination);
        case LooperText::ResyncWhileRecording:
            return Load (resyncWhileRecording, destination);
        case LooperText::LengthWhileRecording:
            return Load (lengthWhileRecording, destination);
        case LooperText::LengthWithoutMainLoop:
            return Load (lengthWithoutMain, destination);
        case LooperText::DirectionWhileRecording:
            return Load (directionWhileRecording, destination);
        case LooperText::MoveCursorWhileMainLoopRecords:
        case LooperText::SelectChannelWhileMainLoopRecords:
            return Load (moveWhileMain, destination);
        case LooperText::MoveCursorWhileRecording:
        case LooperText::SelectChannelWhileRecording:
            return Load (cursorCarriesNoRecording, destination);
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
    }

    // A value not listed above leaves an empty string.
    destination[0] = 0;
}
} // namespace Work
