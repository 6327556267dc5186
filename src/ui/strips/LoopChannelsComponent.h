#pragma once

#include "core/GuiTimer.h"
#include "engine/looper/LoopCursorWord.h"
#include "ui/strips/LoopChannelComponent.h"

#include <memory>

namespace Work
{
class DirectionCursorButton;
class MixerChannelSet;

/**
    The row of loop-channel strips with the loop-channel cursor: a yellow frame
    around the strip that the next recording goes to, with a backward and a
    forward button at the strip's edges.

    The cursor position is the looper's packed cursor word (LoopCursorWord): the
    audio thread changes it while it runs commands, and this component only draws
    it. On every GUI tick it compares the word with the copy it drew last and, when
    they differ, moves the cursor buttons (and the strips, when a range boundary
    moved). The word is looked up on every use, so the row follows whichever
    looper currently exists; without one it uses a word of its own.

    The forwarders pass the looper's per-channel display changes to the strips.
    Message thread only, apart from the cursor word's own rules.
*/
class LoopChannelsComponent : public juce::Component, public GuiTimerClient
{
public:
    LoopChannelsComponent (int stripCount, int cursorCount, bool mono, bool withVolume, bool withPan, int busCount);
    ~LoopChannelsComponent() override;

    /** The one container, or null outside its lifetime. */
    static LoopChannelsComponent* GetInstance() noexcept { return instance; }

    // Forwarders to the strips; an index without a strip is ignored.
    void ResetBusSelectors();
    void SelectBus (int channel, int bus);
    void SetChannelDimmed (int channel, bool dimmed);
    void SetChannelSourceMask (int channel, uint32_t mask);
    void SetChannelArmed (int channel, bool armed);
    void SetMuteToggle (int channel, bool on);
    void SetSoloToggle (int channel, bool on);
    void ResetSliders();
    void SetMidiLearnMode (bool enabled);

    /** Strip i gets the active-output word of mixer channel i. */
    void SetMixerChannels (MixerChannelSet& channels);

    /** Every strip's command and controls, every cursor button, and this component
        as a GUI timer client. */
    void RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer, AudioDevice* device);

    /** The strips' meters join (leave) the audio host's loop-channel meters. */
    void RegisterMeters (MainAudio& host);
    void UnregisterMeters();

    // Cursor operations on the cursor word.
    void SetCursorChannel (int k, int c) noexcept { GetCursors().SetCursorChannel (k, c); }
    bool IsCursorChannelAtMost (int c) const noexcept { return GetCursors().IsCursorChannelAtMost (c); }
    void StepCursor (int k, bool forward, bool h, bool wrap) noexcept { GetCursors().StepCursor (k, forward, h, wrap); }
    void PlaceCursor (int k, int c, bool step, bool wrap) noexcept { GetCursors().PlaceCursor (k, c, step, wrap); }

    /** Makes the next tick place every cursor button again (the looper has already
        normalised the word itself). */
    void RedrawCursors() noexcept;

    uint32_t GetCursorWord() const noexcept { return GetCursors().Get(); }
    uint32_t GetDrawnCursorWord() const noexcept { return drawnCursorWord; }
    /** The looper's cursor word, or the row's own while there is no looper. */
    LoopCursorWord& GetCursors() const noexcept;

    void LayoutForSize (int s);

    int GetNumStrips() const noexcept { return strips.size(); }
    LoopChannelComponent* GetStrip (int channel) const noexcept { return strips[channel]; }
    int GetCursorCount() const noexcept { return cursorCount; }
    DirectionCursorButton* GetCursorButton (int index) const noexcept { return cursorButtons[index]; }

    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;
    void paint (juce::Graphics& g) override;

private:
    void LayoutStrips();
    void PlaceCursorButtons (int k);
    int DrawnByte (int b) const noexcept;

    static LoopChannelsComponent* instance;

    juce::OwnedArray<LoopChannelComponent> strips;
    juce::OwnedArray<DirectionCursorButton> cursorButtons;
    mutable LoopCursorWord ownCursorWord;
    uint32_t drawnCursorWord = 0;
    const int cursorCount;

    JUCE_DECLARE_NON_COPYABLE (LoopChannelsComponent)
};
} // namespace Work
