#pragma once

#include "core/AsyncCommandsManager.h"
#include "core/NowMs.h"
#include "midi/MidiGuiListener.h"

namespace Work::MidiCommands
{
/**
    Turns toggle presses into at most one action per audio block.

    Mouse and MIDI events go into rings of their own; before every block the audio
    thread takes one event, from the MIDI ring first, and runs Execute with its kind.
    The others wait for the following blocks in order. state is the toggle's state as
    the system knows it (written on the message thread by the owner and the looper's
    user-interface side); the GUI tick redraws when it differs from what was shown.
*/
class ToggleCommand : public ToggleListener
{
public:
    enum CommandKind : int32_t
    {
        off = 0,
        on = 1,
        toggle = 2
    };

    struct Command
    {
        int64_t time;
        int32_t kind;
    };

    static constexpr unsigned long ringCapacity = 16;

    ToggleCommand (const juce::String& name, bool isShareable, bool followsValue) :
        ToggleListener (name, isShareable, followsValue)
    {
    }

    void ToggleFromGui (int64_t timeMs) override { guiQueue.RegisterCommand ({ timeMs, toggle }); }

    /** Message thread: asks for a definite state. */
    void SetFromGui (int32_t kind) { guiQueue.RegisterCommand ({ NowMs(), kind }); }

    void ControlChangeFromMidi (int64_t timeMs, int value) override
    {
        midiQueue.RegisterCommand ({ timeMs, value > 63 ? on : off });
    }

    void ToggleFromMidi (int64_t timeMs) override { midiQueue.RegisterCommand ({ timeMs, toggle }); }

    /** Audio thread: the widget's action; real-time safe work only. */
    virtual void Execute (int32_t kind, int64_t timeMs) = 0;

    void PreAudioCallback() override
    {
        auto* record = midiQueue.GetNextCommand();

        if (record == nullptr)
            record = guiQueue.GetNextCommand();

        if (record != nullptr)
            Execute (record->kind, record->time);
    }

    /** Audio thread: drops the events of both rings without executing them. */
    void DiscardQueuedCommands() override
    {
        while (midiQueue.GetNextCommand() != nullptr || guiQueue.GetNextCommand() != nullptr)
        {
        }
    }

    void GuiTimerCallback (const juce::Time& now, int) override
    {
        const bool current = state.load();

        if (current != shownState)
        {
            shownState = current;
            RefreshFromCommand (now);
        }
    }

    std::atomic<bool> state { false };
    bool shownState = false;

private:
    AsyncCommandsManager<Command> midiQueue { ringCapacity };
    AsyncCommandsManager<Command> guiQueue { ringCapacity };
};
} // namespace Work::MidiCommands
