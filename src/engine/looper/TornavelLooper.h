#pragma once

#include "core/AsyncCommandsManager.h"
#include "engine/audio/AudioCallbackClient.h"
#include "engine/looper/ChannelPairMapper.h"
#include "engine/looper/LoopCursorWord.h"
#include "engine/looper/LooperTexts.h"

#include <atomic>
#include <cstdint>

namespace juce
{
class String;
}

namespace Work
{
class AudioDevice;
class Part;
class LooperMixerLink;
struct EngineSettings;

/**
    The looper: four Parts (only the first is ever current), driven by command
   records and reporting back through records, all passed in lock-free rings.

    Threads. Commands are posted by widgets' actions on the audio thread and by
   keys, the confirmation window and the options command on the message thread.
   Each thread has a command ring of its own, chosen by the poster from the
   calling thread (see IsAudioCallbackThread), so every ring keeps a single
   producer. Process runs on the audio thread: it drains the message thread's
   ring first, then the audio thread's, executes the commands on the current
   Part, plays the block and publishes one snapshot. Notifications, snapshots
   and texts go back to the message thread; notice codes come from the MIDI
   input thread.

    Nothing on the audio thread allocates or locks: the rings and the pending
   ring are fixed arrays, texts are unscrambled into stack arrays, and recorded
   audio comes from the audio-data pool.
*/
class TornavelLooper
{
public:
    //==============================================================================
    struct Command
    {
        int32_t code = 0;
        int32_t arg1 = 0, arg2 = 0, arg3 = 0;
        uint32_t timeLow = 0, timeHigh = 0; ///< event time in ms, 0 when untimed
    };

    struct Notification
    {
        int32_t code = 0;
        int32_t value1 = 0, value2 = 0;
    };

    struct GuiSnapshot
    {
        uint32_t words[41];
    };

    struct TextMessage
    {
        char text[1024];
    };

    using NoticeCode = int32_t;

    struct PendingOperation
    {
        int32_t op = 0;
        int32_t arg = 0;
    };

    static_assert (sizeof (Command) == 24);
    static_assert (sizeof (GuiSnapshot) == 164);
    static_assert (sizeof (TextMessage) == 1024);

    enum CommandCode : int32_t
    {
        CommandPunchInOut = 1000,
        CommandUndo = 1001,
        CommandRedo = 1002,
        CommandStartStop = 1003,
        CommandPlayResync = 1004,
        CommandMultiplyDuration = 1007,
        CommandAddDuration = 1008,
        CommandChangePlaybackDirection = 1009,
        CommandMoveCursor = 1010,
        CommandSelectLoopChannel = 1011,
        CommandMute = 1012,
        CommandSolo = 1013,
        CommandSelectMixBus = 1014,
        CommandResetLoops = 1015,
        CommandNonRhythmicalLoops = 1020,
        CommandLoopDivision = 1021,
        CommandToMain = 1025,
        CommandSetMidiClockSync = 1028,
        CommandEraseChannel = 1029,
    };

    enum NotificationCode : int32_t
    {
        NotifyTransportStarted = 2000,
        NotifyTransportStopped = 2001,
        NotifyResetLoopsConfirmed = 2002,
        NotifyConfirmationCancelled = 2006,
        NotifyConfirmationRequested = 2007,
        NotifyChannelSilenced = 2009,
        NotifyChannelAudible = 2010,
        NotifyMixBusSelected = 2012,
        NotifyToMainChanged = 2013,
        NotifyMidiClockSyncChanged = 2014,
        NotifyResetMix = 2015,
    };

    enum PendingCode : int32_t
    {
        PendingWaitBlocks = 1,
        PendingStopTransport = 2,
        PendingFadeOut = 3,
        PendingRefreshCursors = 4,
        PendingResync = 5,
    };

    /** Snapshot word indices. */
    enum SnapshotWord
    {
        SnapshotPosition = 32,
        SnapshotRecordingInputs = 33,
        SnapshotRecordingChannels = 34,
        SnapshotMuteMask = 35,
        SnapshotSoloMask = 36,
        SnapshotToMainMask = 37,
        SnapshotFlags = 38,
        SnapshotMemory = 39,
        SnapshotLoopType = 40,
    };

    enum SnapshotFlag : uint32_t
    {
        FlagPlaying = 1,
        FlagReversed = 2,
        FlagCanUndo = 4,
        FlagCanRedo = 8,
    };

    static constexpr int commandRingCapacity = 4096;
    static constexpr int messageThreadCommandRingCapacity = 256;
    static constexpr int notificationRingCapacity = 512;
    static constexpr int snapshotRingCapacity = 1024;
    static constexpr int textRingCapacity = 1024;
    static constexpr int noticeRingCapacity = 1024;
    static constexpr int pendingRingSize = 256;
    static constexpr int partCount = 4;
    static constexpr int maxTextCharacters = 1022;

    //==============================================================================
    /** Message thread. The counts are device channels (two per input or loop channel
        when stereo), at most 32 each. The settings object must outlive the looper. */
    TornavelLooper (int inputCount, int loopChannelCount, bool stereo, const EngineSettings& settings);
    ~TornavelLooper();

    TornavelLooper (const TornavelLooper&) = delete;
    TornavelLooper& operator= (const TornavelLooper&) = delete;

    /** The looper, or null outside its lifetime. */
    static TornavelLooper* GetInstance() noexcept;

    /** Called when the audio device starts or changes; passes the latencies to
     * every Part. */
    void SetAudioDevice (AudioDevice* device, int inputLatency, int outputLatency, uint32_t sampleRate);

    /** The mixer's side of commands 1014 and 1025; may be null. */
    void SetMixerLink (LooperMixerLink* link) noexcept { mixerLink = link; }

    /** The device whose callback disabler holds the audio out during the resets. */
    AudioDevice* GetAudioDevice() const noexcept { return audioDevice; }

    //==============================================================================
    // Posters: any thread that posts commands (audio callback or message thread).
    // Each returns false when its ring was full and the command is lost.
    bool PostPunchInOut (int input, int inputChannels, int cursor, uint32_t timeLow, uint32_t timeHigh);
    bool PostUndo();
    bool PostRedo();
    bool PostStartStop (uint32_t timeLow, uint32_t timeHigh);
    bool PostPlayResync (uint32_t timeLow, uint32_t timeHigh);
    bool PostMultiplyDuration();
    bool PostAddDuration();
    bool PostChangePlaybackDirection (int mode);
    bool PostMoveCursor (int cursor, bool forward, uint32_t timeLow, uint32_t timeHigh);
    bool PostSelectLoopChannel (int channel, uint32_t timeLow, uint32_t timeHigh);
    bool PostMute (int channel, int mode);
    bool PostSolo (int channel, int mode);
    bool PostSelectMixBus (int channel, int bus);
    bool PostResetLoops();
    bool PostNonRhythmicalLoops();
    bool PostLoopDivision();
    bool PostToMain (int bus, int mode);
    bool PostSetMidiClockSync (int flag);
    bool PostEraseChannel (int cursor);

    /** Any record, as a widget or a test builds it. */
    bool PostCommand (const Command& command);

    /** Audio thread: the mix-reset button's action; pushes notification 2015. */
    void PostResetMix();

    /** Audio thread, before the first block after a time without blocks: drops the
        commands still waiting in both command rings, unexecuted. */
    void DiscardQueuedCommands();

    /** Posts a zero-terminated UTF-8 text. A text of more than 1022 characters is
        dropped; a longer byte sequence is cut at a character boundary so that the
        record keeps its last byte zero. Copies straight into the record: no
       allocation. */
    void PostTextMessage (const char* utf8);
    void PostTextMessage (const juce::String& text);

    /** MIDI input thread: a MIDI message arrived while dispatch is held out. */
    void MidiMessageWhileDisabled();

    //==============================================================================
    /** Audio thread: the whole block. inputs and loopOutputs hold the device's
       input channels and the loop channels' buffers of numSamples floats. Returns
       0. */
    int32_t Process (const float** inputs, float** loopOutputs, int32_t numSamples, const AudioTimeInfo* info);

    /** Audio thread: one command on the current Part; 1 to go on taking commands
       in this block, 0 to stop until the next block. */
    int32_t ExecuteCommand (const Command& command, const AudioTimeInfo* info);

    /** The packed position word of the snapshot; 0 when mainLoopLength is 0. */
    static uint32_t PackPosition (uint32_t position, uint32_t mainLoopLength, uint32_t multiplier,
                                  uint32_t step) noexcept;

    /** Message thread, after notification 2002, while the audio callback is held
       out: clears every Part, the pending operations, the direction and the loop
       type, puts the cursor back on channel 0 and lets the executor take commands
       again. */
    void ResetLoops();

    /** Message thread, during the mix reset while the audio callback is held out:
        no channel muted or soloed (the next block fades the channels in). */
    void ClearMuteAndSoloMasks() noexcept { muteMask = soloMask = 0; }

    //==============================================================================
    // Consumers on the message thread (the looper's user-interface side). Each
    // returns the oldest record or null; the pointer stays valid until the next
    // call.
    Notification* GetNextNotification() { return notificationRing.GetNextCommand(); }
    GuiSnapshot* GetNextSnapshot() { return snapshotRing.GetNextCommand(); }
    TextMessage* GetNextTextMessage() { return textRing.GetNextCommand(); }
    NoticeCode* GetNextNotice() { return noticeRing.GetNextCommand(); }

    //==============================================================================
    // State for the user-interface side, tools and tests.
    LoopCursorWord& GetCursors() noexcept { return cursors; }
    Part& GetCurrentPart() noexcept { return *currentPart; }
    const Part& GetCurrentPart() const noexcept { return *currentPart; }
    bool IsPlaying() const noexcept { return playing; }
    bool IsReversed() const noexcept { return reverse; }
    int GetLoopType() const noexcept { return loopType; }
    uint32_t GetMuteMask() const noexcept { return muteMask; }
    uint32_t GetSoloMask() const noexcept { return soloMask; }
    uint32_t GetToMainMask() const noexcept { return toMainMask; }
    int GetInputCount() const noexcept { return inputCount; }
    int GetLoopChannelCount() const noexcept { return loopChannelCount; }
    bool IsResetPending() const noexcept { return resetPending; }

    /** Any thread: whether the current Part held a main loop or a non-rhythmical loop
        at the end of the last audio block (false again after the loop reset). */
    bool PartHoldsLoops() const noexcept { return partHoldsLoops.load (std::memory_order_acquire); }

private:
    //==============================================================================
    bool PushCommand (const Command& command);
    Command* PopNextCommand();
    bool PushNotification (int32_t code, int32_t value1 = 0, int32_t value2 = 0);
    void PostText (LooperText text);
    void PostEmptyText();

    // Block processing
    void RunPendingOperations (const AudioTimeInfo* info);
    bool RunPendingOperation (PendingOperation& operation, bool& stays);
    void TakeCommands (const AudioTimeInfo* info);
    void PushPending (int32_t op, int32_t arg = 0);
    void ClearPending();
    void PublishSnapshot();
    void ApplyEffectiveMute (float** loopOutputs, int32_t numSamples);

    // Executor
    int32_t PunchInOut (const Command&);
    int32_t Undo (const Command&);
    int32_t Redo();
    int32_t StartStop (const Command&);
    int32_t PlayResync();
    int32_t ChangeLength (bool doubleIt);
    int32_t ChangePlaybackDirection (int mode);
    int32_t MoveCursor (const Command&);
    int32_t SelectLoopChannel (const Command&);
    int32_t EditChannelMask (uint32_t& mask, int channel, int mode);
    int32_t SelectMixBus (int channel, int bus);
    int32_t ResetLoopsRequest();
    int32_t NonRhythmicalLoops();
    int32_t LoopDivision();
    int32_t ToMain (int bus, int mode);
    int32_t EraseChannel (int cursor);

    int32_t HandOverRecording (int cursor, int deviceChannel, int32_t delay, bool stepForward, int newChannel);
    int32_t ComputeDelay (const Command& command, float rate) const;
    float GetBlockRate() const noexcept;
    /** Holds the next commands back for the blocks that delay samples take, and
        longer while a stopped recording still takes its last samples. */
    void WaitFor (int32_t delay);
    void StopEveryRecording (int32_t delay);
    void PlaceCursorAfterUndoRedo (int kind, bool step);
    void StartTransport (bool postEmptyText);
    int DeviceChannelOfCursor (int cursor) const noexcept;
    int32_t Refuse (LooperText text);
    bool HasRecordingOnChannel (uint32_t deviceChannel) const;
    bool IsRecording() const;
    bool IsEmpty() const;
    bool IsValidCursor (int cursor) const noexcept;

    //==============================================================================
    AsyncCommandsManager<Command> commandRing { commandRingCapacity };
    AsyncCommandsManager<Command> messageThreadCommandRing { messageThreadCommandRingCapacity };
    AsyncCommandsManager<Notification> notificationRing { notificationRingCapacity };
    AsyncCommandsManager<GuiSnapshot> snapshotRing { snapshotRingCapacity };
    AsyncCommandsManager<TextMessage> textRing { textRingCapacity };
    AsyncCommandsManager<NoticeCode> noticeRing { noticeRingCapacity };

    PendingOperation pending[pendingRingSize] {};
    uint32_t pendingRead = 0, pendingWrite = 0;

    AudioDevice* audioDevice = nullptr;
    LooperMixerLink* mixerLink = nullptr;
    const EngineSettings& settings;

    int32_t blockSize = 0;
    uint32_t sampleRate = 48000;
    int32_t inputLatency = 0, outputLatency = 0;
    int64_t blockTime = 0;
    float blockRate = 0.0f;

    const int inputCount, loopChannelCount;
    ChannelPairMapper inputMapper, loopMapper;
    LoopCursorWord cursors;

    Part* parts[partCount] {};
    Part* currentPart = nullptr;

    int32_t awaitedCommand = 0;
    bool resetPending = false;
    std::atomic<bool> partHoldsLoops { false };
    uint32_t muteMask = 0, soloMask = 0, toMainMask = 0;
    uint32_t lastEffectiveMute = 0;
    int loopType = 0;
    bool fadeOut = false, fadeIn = false, playing = false, reverse = false;
};
} // namespace Work
