#include "core/ByteTools.h"
#include "core/NowMs.h"
#include "core/SignalTools.h"
#include "engine/pool/DataMemory.h"
#include "engine/looper/EngineSettings.h"
#include "engine/loops/Part.h"
#include "engine/looper/TornavelLooper.h"

// Block processing: pending operations, commands, the Part's loops, the
// snapshot, the transport fades and the effective mute. Audio thread only.

namespace Work
{
int32_t TornavelLooper::Process (const float** inputs, float** loopOutputs, int32_t numSamples,
                                 const AudioTimeInfo* info)
{
    if (numSamples <= 0)
        return 0;

    blockTime = info != nullptr ? info->blockTimeMs : NowMs();
    blockRate = info != nullptr ? info->sampleRate : (float) sampleRate;
    blockSize = numSamples;

    RunPendingOperations (info);
    currentPart->Process (inputs, loopOutputs, playing ? (uint32_t) numSamples : 0, reverse);

    if (currentPart->TakeMemoryShortages() > 0)
        PostText (LooperText::AudioMemoryFull);

    PublishSnapshot();

    if (fadeOut)
    {
        ApplyFadeOutChannels (loopOutputs, loopChannelCount, numSamples);
        fadeOut = false;
    }

    if (fadeIn)
    {
        ApplyFadeInChannels (loopOutputs, loopChannelCount, numSamples);
        fadeIn = false;
    }

    ApplyEffectiveMute (loopOutputs, numSamples);
    return 0;
}

uint32_t TornavelLooper::PackPosition (uint32_t position, uint32_t length, uint32_t multiplier, uint32_t step) noexcept
{
    if (length == 0)
        return 0;

    // In double, (L - 1) / L stays below 1 for every 32-bit length, so the
    // fraction never reaches 255 and never carries into the cycle number.
    const auto fraction = (uint32_t) ((double) (position % length) / (double) length * 255.0);
    return ((position / length) << 8) + fraction + 256 + (multiplier << 16) + (step << 24);
}

//==============================================================================
void TornavelLooper::PushPending (int32_t op, int32_t arg)
{
    auto& slot = pending[pendingWrite & (pendingRingSize - 1)];

    if (slot.op != 0)
        return; // cannot happen: commands are taken only while the ring is empty

    slot = { op, arg };
    ++pendingWrite;
}

void TornavelLooper::ClearPending()
{
    for (auto& operation : pending)
        operation = {};

    pendingRead = pendingWrite = 0;
}

void TornavelLooper::RunPendingOperations (const AudioTimeInfo* info)
{
    bool go = true;

    for (;;)
    {
        auto& operation = pending[pendingRead & (pendingRingSize - 1)];

        if (operation.op == 0)
        {
            if (go)
                TakeCommands (info);

            return;
        }

        if (!go)
            return;

        bool stays = false;
        go = RunPendingOperation (operation, stays);

        if (!stays)
        {
            operation = {};
            ++pendingRead;
        }
    }
}

bool TornavelLooper::RunPendingOperation (PendingOperation& operation, bool& stays)
{
    switch (operation.op)
    {
        case PendingWaitBlocks:
            if (operation.arg > 0)
            {
                --operation.arg;
                stays = true;
                return false;
            }

            // In blocks of a few samples a stopped recording can outlast the blocks
            // counted for it (its closing fade, the main loop's padding); what the
            // wait holds back must find it ended, as with larger blocks. Only a
            // playing transport gives it the samples to end.
            if (playing && currentPart->IsFinishingRecording())
            {
                stays = true;
                return false;
            }

            return true;

        case PendingStopTransport:
            PushNotification (NotifyTransportStopped);
            playing = false;
            currentPart->SetPosition (0);
            return true;

        case PendingFadeOut:
            // A stopped recording may still need its last samples and closing fade
            // (the main loop also its padding to a whole length), whatever the block
            // size; the transport fades out only once they are in.
            if (currentPart->IsFinishingRecording())
            {
                stays = true;
                return false;
            }

            fadeOut = true;
            return false;

        case PendingRefreshCursors:
            if (operation.arg != 0)
                PlaceCursorAfterUndoRedo ((int) currentPart->Undo(), false);

            return true;

        case PendingResync:
            currentPart->SetPosition (0);
            fadeIn = true;
            return false;

        default:
            return true;
    }
}

void TornavelLooper::TakeCommands (const AudioTimeInfo* info)
{
    while (!resetPending)
    {
        auto* command = PopNextCommand();

        if (command == nullptr || ExecuteCommand (*command, info) == 0)
            return;
    }
}

//==============================================================================
void TornavelLooper::PublishSnapshot()
{
    auto& part = *currentPart;
    const auto& table = part.GetRecordingTable();
    const auto& history = part.GetHistory();

    GuiSnapshot snapshot;
    ZeroBytes (&snapshot, sizeof (snapshot));
    auto* w = snapshot.words;

    loopMapper.NarrowActivityTable (part.GetActiveMatrix(), w);
    w[SnapshotRecordingInputs] = inputMapper.NarrowMask (table.GetInputMask());
    w[SnapshotRecordingChannels] = loopMapper.NarrowMask (table.GetChannelMask());
    w[SnapshotMuteMask] = loopMapper.NarrowMask (muteMask);
    w[SnapshotSoloMask] = loopMapper.NarrowMask (soloMask);
    w[SnapshotToMainMask] = toMainMask;

    if (auto* pool = DataMemory::GetInstance())
        w[SnapshotMemory] = ((pool->GetUsedBytes() >> 20) << 16) | ((pool->GetFreeBytes() >> 20) & 0xFFFFu);

    w[SnapshotFlags] = (playing ? FlagPlaying : 0u) | (reverse ? FlagReversed : 0u) |
                       (history.CanUndo() || part.IsRecordingLoops() ? FlagCanUndo : 0u) |
                       (history.CanRedo() ? FlagCanRedo : 0u);

    if (part.HasMainLoopFinished())
        w[SnapshotPosition] =
            PackPosition (part.GetPosition(), part.GetMainLoopLength(), part.GetMultiplier(), part.GetStep());

    w[SnapshotLoopType] = (uint32_t) loopType;
    snapshotRing.RegisterCommandDontWorryAboutLostOnes (snapshot);
    partHoldsLoops.store (!IsEmpty(), std::memory_order_release);
}

void TornavelLooper::ApplyEffectiveMute (float** loopOutputs, int32_t numSamples)
{
    uint32_t effective = muteMask;

    if (soloMask != 0)
        for (int c = 0; c < loopChannelCount; ++c)
            effective = (soloMask & (1u << c)) != 0 ? effective & ~(1u << c) : effective | (1u << c);

    const uint32_t changed = effective ^ lastEffectiveMute;

    for (int c = 0; c < loopChannelCount; ++c)
    {
        const uint32_t bit = 1u << c;

        if ((effective & bit) == 0)
        {
            if ((changed & bit) != 0)
                ApplyFadeIn (loopOutputs[c], numSamples);
        }
        else if ((changed & bit) != 0)
        {
            ApplyFadeOut (loopOutputs[c], numSamples);
        }
        else
        {
            ZeroBytes (loopOutputs[c], (uint32_t) numSamples * sizeof (float));
        }
    }

    const int width = loopMapper.GetWidth();

    for (int c = 0; c < loopChannelCount; c += width)
        if ((changed & (1u << c)) != 0)
            PushNotification ((effective & (1u << c)) != 0 ? NotifyChannelSilenced : NotifyChannelAudible, c / width);

    lastEffectiveMute = effective;
}
} // namespace Work
