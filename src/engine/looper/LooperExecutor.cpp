/*
 * Runs one looper command record on the current Part on the audio thread. ExecuteCommand first
 * settles any awaited confirmation and records the block's sample rate, then hands the record to
 * one handler by its code. Handlers check the transport flag, the Part's recording table and
 * history, and the cursor word, then either refuse by posting a text, change looper state at once,
 * or start and stop recordings after a delay in samples taken from the event's time stamp. Timed
 * actions are followed by pending entries (block waits, fades, transport stop, resync, cursor
 * refresh) pushed in a fixed order. Setting items are read with relaxed loads each time a command
 * needs them.
 */
#include "engine/looper/EngineSettings.h"
#include "engine/looper/LooperMixerLink.h"
#include "engine/loops/Part.h"
#include "engine/looper/TornavelLooper.h"

#include <algorithm>
#include <cmath>

// The command executor: one command record on the current Part, on the audio
// thread.

namespace Work
{
namespace
{
/** A clock mismatch must not turn into a wait of hours: real differences
   between an event and its block are a few milliseconds. */
constexpr int64_t maxEventOffsetMs = 1000;

// Joins the two 32-bit halves; the shift is done on uint64_t so the high half cannot overflow a
// signed shift.
int64_t EventTime (const TornavelLooper::Command& command) noexcept
{
    return (int64_t) (((uint64_t) command.timeHigh << 32) | command.timeLow);
}

/** The event's distance from its block, limited to a second either way; any two
    64-bit times, so the difference is taken without overflow. */
int64_t EventOffset (int64_t eventTime, int64_t blockTime) noexcept
{
    int64_t offset = 0;

    // The builtin reports a difference that leaves int64_t; the result then takes the limit on the
    // side where the event lies. Example: event 1,000,003 ms and block 1,000,000 ms give 3, an
    // event 5 s ahead gives 1000.
    if (__builtin_sub_overflow (eventTime, blockTime, &offset))
        return eventTime < blockTime ? -maxEventOffsetMs : maxEventOffsetMs;

    return std::clamp (offset, -maxEventOffsetMs, maxEventOffsetMs);
}

// Only history kinds 1 and 2 move a cursor after undo or redo.
bool IsLoopKind (int kind) noexcept { return kind == 1 || kind == 2; }
} // namespace

//==============================================================================
int32_t TornavelLooper::ExecuteCommand (const Command& command, const AudioTimeInfo* info)
{
    // While a confirmation is awaited, any other command cancels it and is itself dropped without
    // running.
    if (awaitedCommand != 0 && command.code != awaitedCommand)
    {
        PushNotification (NotifyConfirmationCancelled);
        awaitedCommand = 0;
        return 1;
    }

    // GetBlockRate checks this value before it is used.
    if (info != nullptr)
        blockRate = info->sampleRate;

    switch (command.code)
    {
        case CommandPunchInOut:
            return PunchInOut (command);
        case CommandUndo:
            return Undo (command);
        case CommandRedo:
            return Redo();
        case CommandStartStop:
            return StartStop (command);
        case CommandPlayResync:
            return PlayResync();
        case CommandMultiplyDuration:
            return ChangeLength (true);
        case CommandAddDuration:
            return ChangeLength (false);
        case CommandChangePlaybackDirection:
            return ChangePlaybackDirection (command.arg1);
        case CommandMoveCursor:
            return MoveCursor (command);
        case CommandSelectLoopChannel:
            return SelectLoopChannel (command);
        case CommandMute:
            return EditChannelMask (muteMask, command.arg1, command.arg2);
        case CommandSolo:
            return EditChannelMask (soloMask, command.arg1, command.arg2);
        case CommandSelectMixBus:
            return SelectMixBus (command.arg1, command.arg2);
        case CommandResetLoops:
            return ResetLoopsRequest();
        case CommandNonRhythmicalLoops:
            return NonRhythmicalLoops();
        case CommandLoopDivision:
            return LoopDivision();
        case CommandToMain:
            return ToMain (command.arg1, command.arg2);
        case CommandSetMidiClockSync:
            // MIDI clock sync only posts a notification here; no looper state changes.
            PushNotification (NotifyMidiClockSyncChanged);
            return 1;
        case CommandEraseChannel:
            return EraseChannel (command.arg1);
        default:
            return 1;
    }
}

//==============================================================================
bool TornavelLooper::IsRecording() const { return currentPart->GetRecordingTable().IsRecording(); }

// Returns 1, so each handler can return the refusal directly.
int32_t TornavelLooper::Refuse (LooperText text)
{
    PostText (text);
    return 1;
}

// Any input recording to this device channel counts as busy.
bool TornavelLooper::HasRecordingOnChannel (uint32_t deviceChannel) const
{
    const auto& table = currentPart->GetRecordingTable();

    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetEntry (i).channel == deviceChannel)
            return true;

    return false;
}

bool TornavelLooper::IsEmpty() const
{
    return currentPart->GetMainLoop() == nullptr && currentPart->GetNonRhythmicalLoops() == nullptr;
}

bool TornavelLooper::IsValidCursor (int cursor) const noexcept
{
    return cursor >= 0 && cursor < cursors.GetCursorCount();
}

int TornavelLooper::DeviceChannelOfCursor (int cursor) const noexcept
{
    const int channel = cursors.GetCursorChannel (cursor);
    // Cursor channels are units; times the loop width they give the first device channel. Example:
    // width 2, unit 3 gives 6, valid with 8 loop channels; unit 4 gives 8 and reads -1, as does a
    // cursor with no channel.
    const int deviceChannel = channel * loopMapper.GetWidth();
    return channel >= 0 && deviceChannel < loopChannelCount ? deviceChannel : -1;
}

float TornavelLooper::GetBlockRate() const noexcept
{
    // Falls back to the configured sampleRate when no usable block rate has arrived: not finite,
    // not positive, or 1e6 and up.
    return std::isfinite (blockRate) && blockRate > 0.0f && blockRate < 1.0e6f ? blockRate : (float) sampleRate;
}

int32_t TornavelLooper::ComputeDelay (const Command& command, float rate) const
{
    const int64_t offset = EventOffset (EventTime (command), blockTime);
    const auto a = (int32_t) ((float) offset * 0.001f * rate);
    // Clamping to 1000 ms with a block rate below 1e6 keeps the product latencyMs times the rate
    // below 2^31.
    const int32_t latencyMs = std::clamp (settings.latencyCompensationMs.load (std::memory_order_relaxed), 0, 1000);
    const int32_t b = latencyMs * (int32_t) GetBlockRate() / 1000;
    // Example at 48000 Hz: a 4 ms offset gives 192 samples and 10 ms compensation 480, so with an
    // inputLatency of 512 the delay is 224; a negative sum becomes 0.
    return std::max (0, a - b + inputLatency);
}

void TornavelLooper::WaitFor (int32_t delay)
{
    // Waits one block more than the whole blocks in the delay, so a delay shorter than a block
    // still waits one: with 256-sample blocks, 224 gives 1 and 600 gives 3. A block size of 0
    // waits 1.
    PushPending (PendingWaitBlocks, blockSize > 0 ? delay / blockSize + 1 : 1);
}

void TornavelLooper::StopEveryRecording (int32_t delay)
{
    // Stopping removes the table entry by moving the last one into its place, so
    // the entries are copied before any of them is stopped.
    const auto& table = currentPart->GetRecordingTable();
    RecordingTable::Entry entries[RecordingTable::capacity];
    // Limiting to the capacity keeps the copy inside the local array.
    const int count = std::min (table.GetCount(), (int32_t) RecordingTable::capacity);

    for (int i = 0; i < count; ++i)
        entries[i] = table.GetEntry (i);

    for (int i = 0; i < count; ++i)
        currentPart->StopRecording (entries[i].input, entries[i].channel, (uint32_t) delay);
}

void TornavelLooper::StartTransport (bool postEmptyText)
{
    PushNotification (NotifyTransportStarted);

    if (postEmptyText)
        PostEmptyText();

    playing = true;
}

void TornavelLooper::PlaceCursorAfterUndoRedo (int kind, bool step)
{
    // Nothing moves when the setting is off or the undone or redone step was not a loop kind.
    if (!settings.moveCursorsAfterUndoRedo.load (std::memory_order_relaxed) || !IsLoopKind (kind))
        return;

    const auto& history = currentPart->GetHistory();
    const int width = loopMapper.GetWidth();
    // Units 0 and 1 of the last input go to cursor 0, higher units to cursor 1. Example: width 2,
    // device input 4 is unit 2 and picks cursor 1, which IsValidCursor rejects when there is one
    // cursor.
    const int cursor = (int) history.GetLastInput() / width > 1 ? 1 : 0;

    // The history's device channel is divided by the width to give the cursor's unit channel.
    if (IsValidCursor (cursor))
        cursors.PlaceCursor (cursor, (int) (history.GetLastChannel() / (uint32_t) width), step, false);
}

//==============================================================================
int32_t TornavelLooper::PunchInOut (const Command& command)
{
    // input is a unit index, channels the recording's width in device channels, cursor the cursor
    // that chooses the loop channel.
    const int input = command.arg1, channels = command.arg2, cursor = command.arg3;

    // Each bound is checked before it is used in arithmetic, so no argument can overflow.
    if (input < 0 || input >= inputCount || (channels != 1 && channels != 2) || !IsValidCursor (cursor))
        return 1;

    // Example: width 2, input 3 and channels 2 give device input 6, which needs an inputCount of
    // at least 8.
    const int deviceInput = input * inputMapper.GetWidth();

    if (deviceInput + channels > inputCount)
        return 1;

    const int deviceChannel = DeviceChannelOfCursor (cursor);

    if (deviceChannel < 0 || deviceChannel + channels > loopChannelCount)
        return 1;

    const auto in = (uint32_t) deviceInput, out = (uint32_t) deviceChannel;
    const int32_t delay = ComputeDelay (command, GetBlockRate());
    const bool advance = settings.advanceCursorAfterRecording.load (std::memory_order_relaxed);
    auto& part = *currentPart;
    const auto& table = part.GetRecordingTable();

    // Loop type 1 is the one NonRhythmicalLoops sets: punches toggle loops directly, with no main
    // loop.
    if (loopType == 1)
    {
        // Punching the same input and channel again stops that recording and steps the cursor
        // whatever the advance setting says.
        if (part.IsRecordingOn (in, out))
        {
            part.StopRecording (in, out, (uint32_t) delay);
            cursors.StepCursor (cursor, true, true, false);
            WaitFor (delay);
            return 0;
        }

        if (HasRecordingOnChannel (out))
            return Refuse (LooperText::ChannelBusy);

        // With loops on the Part and the transport stopped, a new loop is refused; on an empty
        // Part the first loop starts the transport.
        if (!playing && !IsEmpty())
            return Refuse (LooperText::StartTransportFirst);

        if (!part.StartLoop (in, out, (uint32_t) channels, (uint32_t) delay, 1, reverse))
            return Refuse (LooperText::AudioMemoryFull);

        if (!playing)
            StartTransport (true);

        WaitFor (delay);
        return 0;
    }

    // While the main loop records, only an input in the recording table may stop it, whichever
    // channel this punch aims at.
    if (part.IsMainLoopRecording())
    {
        if (!table.HasInput (in))
            return Refuse (LooperText::MainLoopTakenByOtherInput);

        part.StopMainLoopRecording ((uint32_t) delay);

        if (advance)
            cursors.StepCursor (cursor, true, true, false);

        WaitFor (delay);
        return 0;
    }

    // Before a finished main loop exists, a punch starts the main loop and the transport.
    if (!part.HasMainLoopFinished())
    {
        if (!part.StartMainLoop (in, out, (uint32_t) channels, (uint32_t) delay))
            return Refuse (LooperText::AudioMemoryFull);

        StartTransport (true);
        WaitFor (delay);
        return 0;
    }

    // Once the main loop is finished, starting or stopping a loop needs a running transport.
    if (!playing)
        return Refuse (LooperText::StartTransportFirst);

    if (part.IsRecordingOn (in, out))
    {
        part.StopRecording (in, out, (uint32_t) delay);

        if (advance)
            cursors.StepCursor (cursor, true, true, false);

        WaitFor (delay);
        return 0;
    }

    if (HasRecordingOnChannel (out))
        return Refuse (LooperText::ChannelBusy);

    // A new loop takes the current loop type and playback direction.
    if (!part.StartLoop (in, out, (uint32_t) channels, (uint32_t) delay, (uint32_t) loopType, reverse))
        return Refuse (LooperText::AudioMemoryFull);

    WaitFor (delay);
    return 0;
}

int32_t TornavelLooper::Undo (const Command& command)
{
    auto& part = *currentPart;
    auto& history = part.GetHistory();

    // Without a recording, undo acts at once and never steps the cursor.
    if (!IsRecording())
    {
        if (!history.CanUndo())
            return Refuse (LooperText::NothingToUndo);

        PlaceCursorAfterUndoRedo ((int) part.Undo(), false);
        return 1;
    }

    if (part.IsMainLoopRecording())
        return Refuse (LooperText::UndoWhileMainLoopRecords);

    int32_t delay = ComputeDelay (command, (float) sampleRate);

    // A delay of more than 50 blocks is dropped, e.g. above 12,800 samples with 256-sample blocks.
    if (delay > 50 * blockSize)
        delay = 0;

    // The undo that follows the stops must take back one of them, never an
    // unrelated older step (a full history records no entry for the stops).
    const uint32_t entriesBefore = history.GetCount();
    StopEveryRecording (delay);
    WaitFor (delay);
    // The refresh entry carries 1 only when the stops added history entries.
    PushPending (PendingRefreshCursors, history.GetCount() > entriesBefore ? 1 : 0);
    return 0;
}

int32_t TornavelLooper::Redo()
{
    auto& part = *currentPart;
    auto& history = part.GetHistory();

    if (!history.CanRedo())
        return Refuse (LooperText::NothingToRedo);

    const int kind = (int) part.Redo();
    // After redo the cursor steps forward only when the advance-after-recording setting is on.
    PlaceCursorAfterUndoRedo (kind, settings.advanceCursorAfterRecording.load (std::memory_order_relaxed));
    return 1;
}

int32_t TornavelLooper::StartStop (const Command& command)
{
    // Starting from stop needs something recorded and fades the loops in.
    if (!playing)
    {
        if (IsEmpty())
            return Refuse (LooperText::StartStopNothingRecorded);

        StartTransport (true);
        fadeIn = true;
        return 0;
    }

    if (!IsRecording())
    {
        // A recording stopped just before may still be taking its last samples: the
        // fade-out then waits for them.
        if (currentPart->IsFinishingRecording())
            PushPending (PendingFadeOut);
        else
            fadeOut = true;

        // The transport stop is pushed after the fade-out, whether that fade runs at once or waits
        // for the last samples.
        PushPending (PendingStopTransport);
        return 0;
    }

    // A recording main loop is the only recording: while it records, a punch-in
    // stops it or is refused and the loop type cannot change, and once its end is
    // planned the wait holds every later command until it has ended.
    const int32_t delay = ComputeDelay (command, (float) sampleRate);

    if (currentPart->IsMainLoopRecording())
        currentPart->StopMainLoopRecording ((uint32_t) delay);
    else
        StopEveryRecording (delay);

    // The wait for the stops is pushed before the fade-out and the transport stop.
    WaitFor (delay);
    PushPending (PendingFadeOut);
    PushPending (PendingStopTransport);
    return 0;
}

int32_t TornavelLooper::PlayResync()
{
    if (!playing)
    {
        if (IsEmpty())
            return Refuse (LooperText::ResyncNothingRecorded);

        // Play from stop starts the transport without posting the empty text and fades in.
        StartTransport (false);
        fadeIn = true;
        return 0;
    }

    if (IsRecording())
        return Refuse (LooperText::ResyncWhileRecording);

    // While playing, the loops fade out at once and a resync is pushed to follow.
    fadeOut = true;
    PushPending (PendingResync);
    return 0;
}

int32_t TornavelLooper::ChangeLength (bool doubleIt)
{
    if (IsRecording())
        return Refuse (LooperText::LengthWhileRecording);

    if (!currentPart->HasMainLoopFinished())
        return Refuse (LooperText::LengthWithoutMainLoop);

    if (doubleIt)
        currentPart->DoubleLength();
    else
        currentPart->ExtendLength();

    // Types 6 and up come from LoopDivision only while the Part's multiplier exceeds 1; a length
    // change puts the type back to 0.
    if (loopType >= 6)
        loopType = 0;

    return 1;
}

int32_t TornavelLooper::ChangePlaybackDirection (int mode)
{
    if (IsRecording())
        return Refuse (LooperText::DirectionWhileRecording);

    if (IsEmpty())
        return Refuse (LooperText::DirectionNothingRecorded);

    // Mode 2 toggles, 1 sets reverse, 0 clears it; any other mode leaves the direction and still
    // returns 0.
    if (mode == 2)
        reverse = !reverse;
    else if (mode == 1)
        reverse = true;
    else if (mode == 0)
        reverse = false;

    return 0;
}

//==============================================================================
int32_t TornavelLooper::HandOverRecording (int cursor, int deviceChannel, int32_t delay, bool stepForward,
                                           int newChannel)
{
    auto& part = *currentPart;
    const auto& table = part.GetRecordingTable();
    const auto in = part.GetRecordingInput ((uint32_t) deviceChannel);
    uint32_t channels = 1;

    // Finds how many device channels the running recording uses; 1 when no entry matches both
    // input and channel.
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetEntry (i).input == in && table.GetEntry (i).channel == (uint32_t) deviceChannel)
            channels = table.GetEntry (i).channels;

    part.StopRecording (in, (uint32_t) deviceChannel, (uint32_t) delay);

    // A negative newChannel means a wrapping step; otherwise the cursor goes straight to
    // newChannel.
    if (newChannel < 0)
        cursors.StepCursor (cursor, stepForward, part.HasMainLoopFinished(), true);
    else
        cursors.SetCursorChannel (cursor, newChannel);

    const int target = DeviceChannelOfCursor (cursor);

    // The same input resumes on the cursor's new channel with the same width, delay, loop type and
    // direction; when that channel is none or too narrow, the recording only stops. A memory
    // failure posts a text but still waits and returns 0.
    if (target >= 0 && target + (int) channels <= loopChannelCount &&
        !part.StartLoop (in, (uint32_t) target, channels, (uint32_t) delay, (uint32_t) loopType, reverse))
        PostText (LooperText::AudioMemoryFull);

    WaitFor (delay);
    return 0;
}

int32_t TornavelLooper::MoveCursor (const Command& command)
{
    const int cursor = command.arg1;

    if (currentPart->IsMainLoopRecording())
        return Refuse (LooperText::MoveCursorWhileMainLoopRecords);

    if (!IsValidCursor (cursor))
        return 1;

    const bool forward = command.arg2 != 0;
    const int channel = DeviceChannelOfCursor (cursor);

    // A cursor over a channel that is not recording just steps, wrapping at the ends of its range.
    if (channel < 0 || !currentPart->IsChannelRecording ((uint32_t) channel))
    {
        cursors.StepCursor (cursor, forward, currentPart->HasMainLoopFinished(), true);
        return 1;
    }

    // Moving a recording cursor carries the recording along only when recordingFollowsCursor is
    // on.
    if (!settings.recordingFollowsCursor.load (std::memory_order_relaxed))
        return Refuse (LooperText::MoveCursorWhileRecording);

    return HandOverRecording (cursor, channel, ComputeDelay (command, (float) sampleRate), forward, -1);
}

int32_t TornavelLooper::SelectLoopChannel (const Command& command)
{
    const int strip = command.arg1;

    if (currentPart->IsMainLoopRecording())
        return Refuse (LooperText::SelectChannelWhileMainLoopRecords);

    // With more than one cursor, choosing a channel needs a finished main loop.
    if (!currentPart->HasMainLoopFinished() && cursors.GetCursorCount() > 1)
        return Refuse (LooperText::SelectChannelBeforeMainLoop);

    if (strip < 0 || strip >= cursors.GetStripCount())
        return 1;

    // A strip at or past the end of cursor 0's range belongs to cursor 1. Example: with the end at
    // 8, strip 8 picks cursor 1 and strip 3 cursor 0.
    const int cursor = cursors.IsCursorChannelAtMost (strip) ? 1 : 0;

    if (!IsValidCursor (cursor))
        return 1;

    const int channel = DeviceChannelOfCursor (cursor);

    if (channel < 0 || !currentPart->IsChannelRecording ((uint32_t) channel))
    {
        cursors.SetCursorChannel (cursor, strip);
        return 1;
    }

    if (!settings.recordingFollowsCursor.load (std::memory_order_relaxed))
        return Refuse (LooperText::SelectChannelWhileRecording);

    return HandOverRecording (cursor, channel, ComputeDelay (command, (float) sampleRate), true, strip);
}

//==============================================================================
int32_t TornavelLooper::EditChannelMask (uint32_t& mask, int strip, int mode)
{
    if (strip < 0 || strip >= cursors.GetStripCount())
        return 1;

    // The strip's unit bit is widened to its device channels: width 2 and strip 3 give 0xC0.
    const uint32_t bits = loopMapper.WidenMask (1u << strip);

    // Mode 1 sets the bits, mode 2 sets them when none is set and otherwise flips them, mode 0
    // flips them when any is set; other modes leave the mask.
    if (mode == 1)
        mask |= bits;
    else if (mode == 2)
        mask = (mask & bits) == 0 ? mask | bits : mask ^ bits;
    else if (mode == 0 && (mask & bits) != 0)
        mask ^= bits;

    return 1;
}

int32_t TornavelLooper::SelectMixBus (int strip, int bus)
{
    // Capping the bus below 32 keeps 1u << bus inside the word.
    if (mixerLink == nullptr || strip < 0 || strip >= cursors.GetStripCount() || bus < 0 ||
        bus >= std::min (32, mixerLink->GetBusCount()))
        return 1;

    // The strip's active outputs become this one bus alone.
    mixerLink->SetActiveOutputs (strip, 1u << bus);
    PushNotification (NotifyMixBusSelected, strip, bus);
    return 1;
}

int32_t TornavelLooper::ToMain (int bus, int mode)
{
    if (mixerLink == nullptr || bus < 0 || bus >= std::min (32, mixerLink->GetBusCount()))
        return 1;

    const uint32_t bit = 1u << bus;
    bool on = false;

    // Mode 2 toggles the bus, 1 sets it, 0 clears it; the mixer and the notification then get the
    // on state worked out here.
    if (mode == 2)
    {
        toMainMask ^= bit;
        on = (toMainMask & bit) != 0;
    }
    else if (mode == 1)
    {
        toMainMask |= bit;
        on = true;
    }
    else if (mode == 0)
    {
        toMainMask &= ~bit;
    }

    mixerLink->SetBusToMain (bus, on);
    PushNotification (NotifyToMainChanged, bus, on ? 1 : 0);
    return 1;
}

int32_t TornavelLooper::ResetLoopsRequest()
{
    // A reset needs a stopped transport and something recorded.
    if (playing)
        return Refuse (LooperText::ResetWhilePlaying);

    if (IsEmpty())
        return Refuse (LooperText::NothingToReset);

    // A second reset request, with no other command in between, confirms the first.
    if (awaitedCommand == CommandResetLoops)
    {
        // No command may run between the confirmation and the reset that the user
        // interface carries out in answer: it would be wiped without a trace. The
        // reset comes only with the notification, so when the ring is full the
        // confirmation stays awaited and the next request delivers it.
        if (!PushNotification (NotifyResetLoopsConfirmed))
            return 1;

        awaitedCommand = 0;
        resetPending = true;
        return 0;
    }

    // The first request only asks for confirmation; ExecuteCommand cancels it when any other
    // command comes next.
    awaitedCommand = CommandResetLoops;
    PushNotification (NotifyConfirmationRequested);
    return 1;
}

int32_t TornavelLooper::NonRhythmicalLoops()
{
    if (IsRecording())
        return Refuse (LooperText::NonRhythmicalWhileRecording);

    // Toggles between loop types 1 and 0; from any other type it goes to 1.
    loopType = loopType != 1 ? 1 : 0;
    return 1;
}

int32_t TornavelLooper::LoopDivision()
{
    if (IsRecording())
        return Refuse (LooperText::DivisionWhileRecording);

    if (!currentPart->HasMainLoopFinished())
        return Refuse (LooperText::DivisionWithoutMainLoop);

    const int d = settings.loopDivision.load (std::memory_order_relaxed);
    const bool multiple = currentPart->GetMultiplier() > 1;
    // wholePart is type 6 only when the Part has a multiplier above 1; otherwise the cycle returns
    // to 0 in its place.
    const int wholePart = multiple ? 6 : 0;

    // The loopDivision item d cuts the cycle short. Examples: d 2 with multiplier 1 runs 2, 3, 0;
    // d 2 with multiplier above 1 runs 2, 3, 6, 0; d 4 with multiplier above 1 runs 2, 3, 4, 5, 6,
    // 7, 8, 0.
    switch (loopType)
    {
        case 0:
        case 1:
            loopType = 2;
            break;
        case 2:
            loopType = d == 1 ? wholePart : 3;
            break;
        case 3:
            loopType = d == 2 ? wholePart : 4;
            break;
        case 4:
            loopType = d == 3 ? wholePart : 5;
            break;
        case 5:
            loopType = wholePart;
            break;
        case 6:
            loopType = d == 2 ? 0 : 7;
            break;
        case 7:
            loopType = d == 3 ? 0 : 8;
            break;
        default:
            loopType = 0;
            break;
    }

    return 1;
}

int32_t TornavelLooper::EraseChannel (int cursor)
{
    if (IsRecording())
        return Refuse (LooperText::EraseWhileRecording);

    if (!IsValidCursor (cursor))
        return 1;

    const int channel = DeviceChannelOfCursor (cursor);

    if (channel < 0)
        return 1;

    // Posts a text when the Part reports the channel held nothing to erase.
    if (!currentPart->EraseChannel ((uint32_t) channel))
        PostText (LooperText::NothingToErase);

    return 1;
}
} // namespace Work
