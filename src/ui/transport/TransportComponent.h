#pragma once

#include "ui/transport/TransportButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class AudioDevice;
class GuiTimer;
class SecondWindow;

namespace MidiCommands
{
class MidiGuiManager;
}

/**
    The row of transport buttons of the main view.

    Which buttons exist is chosen once, at construction, from the settings (a change
    of settings rebuilds the whole view). The bar places them left to right at the
    size the main view gives it, registers their command objects with the GUI timer,
    the audio device's pre-audio list and the MIDI dispatch manager, and switches
    their learn mode. The reset confirmation window's button is registered at a
    fixed place in the same walk, so that presses before the same audio block reach
    the looper in a fixed order.

    Message thread only; the buttons' actions run on the audio thread. The bar must
    be unregistered before it is destroyed.
*/
class TransportComponent : public juce::Component
{
public:
    /** The settings that choose the optional buttons. */
    struct Options
    {
        bool resetMixButton = false;
        int durationButtons = 0; ///< 0 multiply only, 1 add only, 2 both
        bool nonRhythmicalLoopsButton = false;
        bool playResyncButton = false;
        int loopDivision = 0; ///< 0 none, else the division 1 to 4
        bool eraseChannelButton = false;

        /** The options of the settings store; the defaults when there is none. */
        static Options FromSettings();
    };

    explicit TransportComponent (const Options& options);
    ~TransportComponent() override;

    virtual void SetButtonSize (int size);
    virtual int GetWidthForSize (int size) const;
    virtual int GetHeightForSize (int size) const;

    /** confirmation may be null; its button is registered after the non-rhythmical one. */
    void RegisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer, AudioDevice* device,
                                 SecondWindow* confirmation);
    void UnregisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer, AudioDevice* device,
                                   SecondWindow* confirmation);

    void SetMidiLearnMode (bool enabled);

    void paint (juce::Graphics&) override {}

    int GetButtonCount() const noexcept { return count; }

    /** The gap between buttons for a button size. */
    static int GetGap (int size) noexcept;

    // The buttons; null when not created.
    StartStopButton* GetStartStopButton() const noexcept { return startStop.get(); }
    PlayResyncButton* GetPlayResyncButton() const noexcept { return playResync.get(); }
    ResetLoopsButton* GetResetLoopsButton() const noexcept { return resetLoops.get(); }
    ResetMixButton* GetResetMixButton() const noexcept { return resetMix.get(); }
    RedoButton* GetRedoButton() const noexcept { return redo.get(); }
    UndoButton* GetUndoButton() const noexcept { return undo.get(); }
    EraseChannelButton* GetEraseChannelButton() const noexcept { return eraseChannel.get(); }
    MultiplyDurationButton* GetMultiplyDurationButton() const noexcept { return multiplyDuration.get(); }
    AddDurationButton* GetAddDurationButton() const noexcept { return addDuration.get(); }
    ChangePlaybackDirectionButton* GetDirectionButton() const noexcept { return direction.get(); }
    NonRhythmicalLoopsButton* GetNonRhythmicalLoopsButton() const noexcept { return nonRhythmical.get(); }
    LoopDivision1234Button* GetLoopDivisionButton() const noexcept { return loopDivision.get(); }

    /** The existing buttons, left to right. */
    juce::Array<juce::Component*> GetButtonsInRowOrder() const;

private:
    template <typename Button>
    Button* Add (std::unique_ptr<Button>& holder, std::unique_ptr<Button> button);

    std::unique_ptr<AddDurationButton> addDuration;
    std::unique_ptr<EraseChannelButton> eraseChannel;
    std::unique_ptr<LoopDivision1234Button> loopDivision;
    std::unique_ptr<MultiplyDurationButton> multiplyDuration;
    std::unique_ptr<ResetLoopsButton> resetLoops;
    std::unique_ptr<ResetMixButton> resetMix;
    std::unique_ptr<StartStopButton> startStop;
    std::unique_ptr<UndoButton> undo;
    std::unique_ptr<RedoButton> redo;
    std::unique_ptr<ChangePlaybackDirectionButton> direction;
    std::unique_ptr<NonRhythmicalLoopsButton> nonRhythmical;
    std::unique_ptr<PlayResyncButton> playResync;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (TransportComponent)
};
} // namespace Work
