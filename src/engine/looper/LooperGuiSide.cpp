/*
 * Turns what the looper queues for the GUI into LooperView calls on the message thread.
 * GuiTimerCallback empties the notification queue into HandleNotification, keeps only the last
 * entry of the snapshot queue for ApplySnapshot, then lets ShowOneText take one message.
 * ApplySnapshot writes a widget only when its bit, byte or word differs from the member previous,
 * then stores the new snapshot there. The two resets keep the audio device's callback held off
 * while they change looper or mixer state. ResetMix also edits previous, so the next snapshot
 * rewrites the undo and redo toggles it cleared.
 */
#include "engine/looper/LooperGuiSide.h"

#include "engine/audio/MainAudio.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
// Shown by ShowOneText when a notice is queued and no text is.
constexpr auto midiHeldOutNotice = ScrambleText<65> ("MIDI is not handled while the MIDI log is shown");

// True when bit number bit of word is set; every call here passes a bit below 32, so the shift is
// defined. Bit (0b0100, 2) is true.
bool Bit (uint32_t word, int bit) { return (word & (1u << bit)) != 0; }

// Byte number index of word, counted from the lowest, as 0 to 255: Byte (0x0A0B0C0D, 1) is 0x0C.
int Byte (uint32_t word, int index) { return (int) ((word >> (8 * index)) & 0xFFu); }
} // namespace

LooperGuiSide::LooperGuiSide (TornavelLooper& looperToShow, AudioDevice& device, MainAudio& host) :
    looper (looperToShow), audioDevice (device), mainAudio (host)
{
}

void LooperGuiSide::GuiTimerCallback (const juce::Time&, int)
{
    // Every notification is handled before any snapshot, since each one is a single event, while a
    // snapshot is a whole state of which only the latest matters.
    while (auto* notification = looper.GetNextNotification())
        HandleNotification (*notification);

    const TornavelLooper::GuiSnapshot* newest = nullptr;

    // Older snapshots are dequeued here but never applied.
    while (auto* snapshot = looper.GetNextSnapshot())
        newest = snapshot;

    if (newest != nullptr)
        ApplySnapshot (*newest);

    ShowOneText();
}

void LooperGuiSide::HandleNotification (const TornavelLooper::Notification& n)
{
    switch (n.code)
    {
        case TornavelLooper::NotifyTransportStarted:
            if (looperView != nullptr)
            {
                looperView->SetMidiLearnMode (false);
                looperView->UsePlayingMenuBar();
            }
            break;

        case TornavelLooper::NotifyTransportStopped:
            if (looperView != nullptr)
            {
                looperView->SetMidiLearnMode (true);
                looperView->UseMainMenuBar();
            }
            break;

        case TornavelLooper::NotifyResetLoopsConfirmed:
            ResetLoops();

            if (looperView != nullptr)
                looperView->HideConfirmation();
            break;

        case TornavelLooper::NotifyConfirmationCancelled:
            if (looperView != nullptr)
                looperView->HideConfirmation();
            break;

        case TornavelLooper::NotifyConfirmationRequested:
            if (looperView != nullptr)
                looperView->ShowConfirmation();
            break;

        case TornavelLooper::NotifyChannelSilenced:
        case TornavelLooper::NotifyChannelAudible:
            if (looperView != nullptr)
                looperView->SetChannelDimmed (n.value1, n.code == TornavelLooper::NotifyChannelSilenced);
            break;

        case TornavelLooper::NotifyMixBusSelected:
            if (looperView != nullptr)
                looperView->SelectBus (n.value1, n.value2);
            break;

        case TornavelLooper::NotifyToMainChanged:
            if (looperView != nullptr)
                looperView->SetToMainState (n.value1, n.value2 != 0);
            break;

        case TornavelLooper::NotifyResetMix:
            ResetMix();
            break;

        default:
            break;
    }
}

void LooperGuiSide::ApplySnapshot (const TornavelLooper::GuiSnapshot& snapshot)
{
    const uint32_t* now = snapshot.words;
    const uint32_t* was = previous.words;

    if (looperView != nullptr)
    {
        auto& view = *looperView;
        const uint32_t flags = now[TornavelLooper::SnapshotFlags];
        const uint32_t oldFlags = was[TornavelLooper::SnapshotFlags];
        const uint32_t position = now[TornavelLooper::SnapshotPosition];
        const uint32_t oldPosition = was[TornavelLooper::SnapshotPosition];
        const int inputs = juce::jmin (looper.GetInputCount(), 32);
        const int channels = juce::jmin (looper.GetLoopChannelCount(), 32);

        for (int i = 0; i < inputs; ++i)
        {
            const int w = TornavelLooper::SnapshotRecordingInputs;

            if (Bit (now[w], i) != Bit (was[w], i))
                view.SetRecordToggle (i, Bit (now[w], i));
        }

        for (int k = 0; k < channels; ++k)
        {
            // The first words of the snapshot hold one source mask per loop channel, compared as
            // whole words.
            if (now[k] != was[k])
                view.SetChannelSourceMask (k, now[k]);

            const int armed = TornavelLooper::SnapshotRecordingChannels;
            const int mute = TornavelLooper::SnapshotMuteMask;
            const int solo = TornavelLooper::SnapshotSoloMask;

            if (Bit (now[armed], k) != Bit (was[armed], k))
                view.SetChannelArmed (k, Bit (now[armed], k));

            if (Bit (now[mute], k) != Bit (was[mute], k))
                view.SetMuteToggle (k, Bit (now[mute], k));

            if (Bit (now[solo], k) != Bit (was[solo], k))
                view.SetSoloToggle (k, Bit (now[solo], k));
        }

        // Flag bits 0, 2 and 3 drive the play, undo and redo widgets; bit 1 drives the direction
        // toggle further down.
        if (Bit (flags, 0) != Bit (oldFlags, 0))
            view.SetPlaying (Bit (flags, 0));

        if (Bit (flags, 2) != Bit (oldFlags, 2))
            view.SetUndoToggle (Bit (flags, 2));

        if (Bit (flags, 3) != Bit (oldFlags, 3))
            view.SetRedoToggle (Bit (flags, 3));

        if (Byte (position, 0) != Byte (oldPosition, 0))
            view.SetCursorAngle ((float) Byte (position, 0) / 255.0f * 6.2831855f);

        const uint32_t loopType = now[TornavelLooper::SnapshotLoopType];

        // A change of loop type alone redraws the cursor state with the current byte 2; if byte 2
        // also changed, the same call runs again below.
        if (loopType != was[TornavelLooper::SnapshotLoopType])
            view.SetCursorState (loopType, Byte (position, 2));

        if (Byte (position, 2) != Byte (oldPosition, 2))
        {
            view.SetCursorState (loopType, Byte (position, 2));
            view.SetLowerNumber (Byte (position, 2));
        }

        if (Byte (position, 3) != Byte (oldPosition, 3))
            view.SetAddDurationValue (Byte (position, 3));

        // Byte 1 is the completed cycle count plus one from PackPosition, so the first pass shows
        // 1, while fewer than 255 cycles have passed; a position of 0, sent before the main loop
        // is finished, shows 0.
        if (Byte (position, 1) != Byte (oldPosition, 1))
            view.SetUpperNumber (Byte (position, 1));

        if (Bit (flags, 1) != Bit (oldFlags, 1))
            view.SetDirectionToggle (Bit (flags, 1));

        const uint32_t memory = now[TornavelLooper::SnapshotMemory];
        // Written on every applied snapshot without comparison: the high 16 bits are used
        // megabytes, the low 16 bits free megabytes.
        view.SetMemoryFigures ((int) (memory >> 16), (int) (memory & 0xFFFFu));
    }

    // Stored even when no view is set, so later changes are measured from this snapshot.
    previous = snapshot;
}

void LooperGuiSide::ShowOneText()
{
    juce::String text;

    // A queued text wins over a notice; the notice then stays queued for a later tick.
    if (auto* message = looper.GetNextTextMessage())
        text = juce::String::fromUTF8 (message->text);
    else if (looper.GetNextNotice() != nullptr)
        text = midiHeldOutNotice.ToString();
    else
        return;

    if (looperView != nullptr)
        looperView->ShowMessage (text);
}

void LooperGuiSide::ResetLoops()
{
    {
        // The inner scope ends the hold before the view redraws, so the callback runs again as
        // soon as the looper is reset.
        const CallbackDisabler::ScopedDisable hold (audioDevice);
        looper.ResetLoops();
    }

    if (looperView != nullptr)
        looperView->RedrawCursors();
}

void LooperGuiSide::ResetMix()
{
    const CallbackDisabler::ScopedDisable hold (audioDevice);

    // The to-main buttons queue their off requests; they reach the looper as commands.
    mainAudio.ResetToMainButtons();

    if (looperView != nullptr)
    {
        looperView->SetUndoToggle (false);
        looperView->SetRedoToggle (false);
        // The mix reset leaves the direction alone, so the toggle shows what plays.
        looperView->SetDirectionToggle (looper.IsReversed());
        looperView->ResetSliders();
        looperView->ResetBusSelectors();
    }

    // Undo and redo were written off above while the looper may still allow them:
    // forget the applied bits so that the next snapshot shows the truth again.
    previous.words[TornavelLooper::SnapshotFlags] &=
        ~(uint32_t) (TornavelLooper::FlagCanUndo | TornavelLooper::FlagCanRedo);

    looper.ClearMuteAndSoloMasks();

    if (auto* loopMixer = mainAudio.GetLoopMixer())
        for (int i = 0; i < loopMixer->GetNumChannels(); ++i)
            mainAudio.SetActiveOutputs (i, 1);
}
} // namespace Work
