#pragma once

#include "core/AsyncCommandsManager.h"
#include "midi/MidiGuiListener.h"

namespace Work::MidiCommands
{
/**
    Turns presses into exactly one action per audio block.

    Mouse presses (message thread) and MIDI presses (MIDI input thread) each go into a
    ring of their own. Before every block the audio thread empties the mouse ring, then
    the MIDI ring, keeping only the last time taken (so a MIDI press in the same block
    wins), and runs Execute once with it. executed tells the widget's next GUI tick to
    redraw. A press onto a full ring (15 waiting) is lost.
*/
class SimpleCommand : public CommandListener
{
public:
    static constexpr unsigned long ringCapacity = 16;

    SimpleCommand (const juce::String& name, bool isShareable) : CommandListener (name, isShareable) {}

    void TriggerFromMidi (int64_t timeMs) override { midiQueue.RegisterCommand ((long long) timeMs); }
    void TriggerFromGui (int64_t timeMs) override { guiQueue.RegisterCommand ((long long) timeMs); }

    /** Audio thread: the widget's action; real-time safe work only. */
    virtual void Execute (int64_t timeMs) = 0;

    void PreAudioCallback() override
    {
        bool any = false;
        long long time = 0;

        for (auto* queue : { &guiQueue, &midiQueue })
        {
            while (auto* record = queue->GetNextCommand())
            {
                time = *record;
                any = true;
            }
        }

        if (any)
        {
            Execute ((int64_t) time);
            executed.store (true);
        }
    }

    /** Audio thread: drops the presses of both rings without executing them. */
    void DiscardQueuedCommands() override
    {
        for (auto* queue : { &guiQueue, &midiQueue })
            while (queue->GetNextCommand() != nullptr)
            {
            }
    }

    /** Message thread: refresh once after each block that executed. */
    void GuiTimerCallback (const juce::Time& now, int) override
    {
        if (executed.exchange (false))
            RefreshFromCommand (now);
    }

    bool HasExecuted() const noexcept { return executed.load(); }

private:
    AsyncCommandsManager<long long> midiQueue { ringCapacity };
    AsyncCommandsManager<long long> guiQueue { ringCapacity };
    std::atomic<bool> executed { false };
};
} // namespace Work::MidiCommands
