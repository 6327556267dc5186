/*
 * Builds the looper and carries requests and results between threads through rings. The Post
 * methods pack a Command and push it, and PopNextCommand serves the message-thread ring before the
 * audio-thread one. Notifications, notices and texts leave through their own rings for the GUI
 * side. GetInstance returns the looper most recently constructed while it exists. ResetLoops
 * clears every Part, returns the transport state to its start and clears resetPending, which holds
 * TakeCommands off while it is set.
 */
#include "engine/looper/TornavelLooper.h"

#include "core/ByteTools.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/EngineSettings.h"
#include "engine/loops/Part.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace Work
{
namespace
{
// Set by each constructor; a destructor clears it only if it still points at that looper.
std::atomic<TornavelLooper*> instance { nullptr };

/** Device channels, at most one bit of a 32-bit mask each, in whole units. */
int ClampCount (int count, int width) noexcept { return std::clamp (count, 0, 32) / width * width; }

/** Byte length of the longest prefix of text that holds whole characters and
   fits into limit bytes, or -1 when text has more than maxCharacters
   characters. */
int32_t MeasureText (const char* text, int32_t maxCharacters, int32_t limit) noexcept
{
    // characters counts lead bytes; fitting keeps the start index of the last character that
    // begins at or before limit, which is the byte length of a prefix of whole characters.
    int32_t characters = 0, fitting = 0, i = 0;

    for (; text[i] != 0; ++i)
    {
        if (((uint8_t) text[i] & 0xC0u) == 0x80u)
            continue; // a continuation byte: no character starts here

        // A text with too many characters is refused whole, never cut.
        if (++characters > maxCharacters)
            return -1;

        if (i <= limit)
            fitting = i;
    }

    // Example: "aé" is 3 bytes (one for a, two for é); with limit 2, i ends at 3, so fitting 1 is
    // returned and only "a" is kept.
    return i <= limit ? i : fitting;
}
} // namespace

// Counts are clamped to 0..32 and rounded down to whole units of the width: 7 stereo inputs become
// 6 and 40 become 32. There is one cursor per strip, so 6 stereo loop channels give 3 cursors.
TornavelLooper::TornavelLooper (int inputs, int loopChannels, bool isStereo, const EngineSettings& engineSettings) :
    settings (engineSettings), inputCount (ClampCount (inputs, isStereo ? 2 : 1)),
    loopChannelCount (ClampCount (loopChannels, isStereo ? 2 : 1)), inputMapper (isStereo ? 2 : 1),
    loopMapper (isStereo ? 2 : 1), cursors (loopChannelCount / (isStereo ? 2 : 1), 1)
{
    // Parts are named by letter from 'A'; the first one starts as current.
    for (int i = 0; i < partCount; ++i)
        parts[i] = new Part ((char) ('A' + i));

    currentPart = parts[0];
    ClearPending();
    // Published only after the parts and the pending ring are ready.
    instance.store (this);
}

TornavelLooper::~TornavelLooper()
{
    TornavelLooper* self = this;
    // Leaves instance alone when a newer looper has replaced it.
    instance.compare_exchange_strong (self, nullptr);

    for (auto*& part : parts)
    {
        delete part;
        part = nullptr;
    }
}

TornavelLooper* TornavelLooper::GetInstance() noexcept { return instance.load(); }

void TornavelLooper::SetAudioDevice (AudioDevice* device, int inLatency, int outLatency, uint32_t rate)
{
    audioDevice = device;
    // Negative latencies become 0 before the unsigned cast that each Part receives.
    inputLatency = std::max (0, inLatency);
    outputLatency = std::max (0, outLatency);
    sampleRate = rate;

    for (auto* part : parts)
        part->SetLatencies ((uint32_t) inputLatency, (uint32_t) outputLatency);
}

//==============================================================================
bool TornavelLooper::PushCommand (const Command& command)
{
    // Commands from the audio callback thread and from any other thread go to different rings, so
    // the two sides never write into the same ring.
    if (IsAudioCallbackThread())
        return commandRing.RegisterCommand (command);

    return messageThreadCommandRing.RegisterCommand (command);
}

TornavelLooper::Command* TornavelLooper::PopNextCommand()
{
    // Message-thread commands come first; audio-thread ones are served only when none of those is
    // left.
    if (auto* command = messageThreadCommandRing.GetNextCommand())
        return command;

    return commandRing.GetNextCommand();
}

bool TornavelLooper::PostCommand (const Command& command) { return PushCommand (command); }

void TornavelLooper::DiscardQueuedCommands()
{
    // Empties both rings without running the commands.
    while (PopNextCommand() != nullptr)
    {
    }
}

bool TornavelLooper::PostPunchInOut (int input, int inputChannels, int cursor, uint32_t timeLow, uint32_t timeHigh)
{
    return PushCommand ({ CommandPunchInOut, input, inputChannels, cursor, timeLow, timeHigh });
}

bool TornavelLooper::PostUndo() { return PushCommand ({ CommandUndo }); }
bool TornavelLooper::PostRedo() { return PushCommand ({ CommandRedo }); }

bool TornavelLooper::PostStartStop (uint32_t timeLow, uint32_t timeHigh)
{
    return PushCommand ({ CommandStartStop, 0, 0, 0, timeLow, timeHigh });
}

bool TornavelLooper::PostPlayResync (uint32_t timeLow, uint32_t timeHigh)
{
    return PushCommand ({ CommandPlayResync, 0, 0, 0, timeLow, timeHigh });
}

bool TornavelLooper::PostMultiplyDuration() { return PushCommand ({ CommandMultiplyDuration }); }
bool TornavelLooper::PostAddDuration() { return PushCommand ({ CommandAddDuration }); }

bool TornavelLooper::PostChangePlaybackDirection (int mode)
{
    return PushCommand ({ CommandChangePlaybackDirection, mode });
}

bool TornavelLooper::PostMoveCursor (int cursor, bool forward, uint32_t timeLow, uint32_t timeHigh)
{
    // forward becomes 1 or 0 in the command's second field.
    return PushCommand ({ CommandMoveCursor, cursor, forward ? 1 : 0, 0, timeLow, timeHigh });
}

bool TornavelLooper::PostSelectLoopChannel (int channel, uint32_t timeLow, uint32_t timeHigh)
{
    return PushCommand ({ CommandSelectLoopChannel, channel, 0, 0, timeLow, timeHigh });
}

bool TornavelLooper::PostMute (int channel, int mode) { return PushCommand ({ CommandMute, channel, mode }); }
bool TornavelLooper::PostSolo (int channel, int mode) { return PushCommand ({ CommandSolo, channel, mode }); }

bool TornavelLooper::PostSelectMixBus (int channel, int bus)
{
    return PushCommand ({ CommandSelectMixBus, channel, bus });
}

bool TornavelLooper::PostResetLoops() { return PushCommand ({ CommandResetLoops }); }
bool TornavelLooper::PostNonRhythmicalLoops() { return PushCommand ({ CommandNonRhythmicalLoops }); }
bool TornavelLooper::PostLoopDivision() { return PushCommand ({ CommandLoopDivision }); }
bool TornavelLooper::PostToMain (int bus, int mode) { return PushCommand ({ CommandToMain, bus, mode }); }
bool TornavelLooper::PostSetMidiClockSync (int flag) { return PushCommand ({ CommandSetMidiClockSync, flag }); }
bool TornavelLooper::PostEraseChannel (int cursor) { return PushCommand ({ CommandEraseChannel, cursor }); }

//==============================================================================
bool TornavelLooper::PushNotification (int32_t code, int32_t value1, int32_t value2)
{
    return notificationRing.RegisterCommandDontWorryAboutLostOnes ({ code, value1, value2 });
}

void TornavelLooper::PostResetMix() { PushNotification (NotifyResetMix); }

// The value is never read: the GUI side only checks that a notice is queued.
void TornavelLooper::MidiMessageWhileDisabled() { noticeRing.RegisterCommandDontWorryAboutLostOnes (0); }

void TornavelLooper::PostTextMessage (const char* utf8)
{
    if (utf8 == nullptr)
        return;

    // The limit is the message size minus one, so after the zeroing below the copied text always
    // ends with a terminator.
    const int32_t bytes = MeasureText (utf8, maxTextCharacters, (int32_t) sizeof (TextMessage) - 1);

    if (bytes < 0)
        return;

    TextMessage message;
    ZeroBytes (message.text, sizeof (message.text));
    CopyBytes (message.text, utf8, (uint32_t) bytes);
    textRing.RegisterCommandDontWorryAboutLostOnes (message);
}

void TornavelLooper::PostTextMessage (const juce::String& text) { PostTextMessage (text.toRawUTF8()); }

void TornavelLooper::PostText (LooperText text)
{
    // A stack buffer, so posting one of the looper's own texts allocates nothing here.
    char buffer[looperTextCapacity];
    GetLooperText (text, buffer);
    PostTextMessage (buffer);
}

// An empty text measures 0 bytes and goes out as all zeros, which the GUI side shows as the empty
// message that clears the line.
void TornavelLooper::PostEmptyText() { PostTextMessage (""); }

//==============================================================================
void TornavelLooper::ResetLoops()
{
    for (auto* part : parts)
        part->Clear();

    currentPart = parts[0];
    ClearPending();
    reverse = false;
    loopType = 0;
    cursors.NormalizeCursors();
    // Clearing resetPending lets TakeCommands take commands again.
    resetPending = false;
    // Release order makes the cleared Parts visible before the flag to a reader that loads it with
    // acquire.
    partHoldsLoops.store (false, std::memory_order_release);
}
} // namespace Work
