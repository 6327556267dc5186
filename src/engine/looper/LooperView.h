#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Work
{
/**
    The widgets the looper's user-interface side writes, as one interface that the
    main view implements (and tests fake). Every call comes on the message thread
    from the looper's GUI tick or from its two resets. Channel, input and bus
    indices are those of the snapshot; an index with no widget is ignored by the
    view. The view also owns the reset confirmation window: the engine never
    creates a window.
*/
class LooperView
{
public:
    virtual ~LooperView() = default;

    // Transport and main view
    virtual void SetMidiLearnMode (bool on) = 0;
    virtual void UsePlayingMenuBar() = 0;
    virtual void UseMainMenuBar() = 0;
    virtual void SetPlaying (bool playing) = 0; ///< start/stop button look and the loop display's light
    virtual void SetUndoToggle (bool possible) = 0;
    virtual void SetRedoToggle (bool possible) = 0;
    virtual void SetDirectionToggle (bool reversed) = 0;
    virtual void SetAddDurationValue (int value) = 0;
    virtual void SetMemoryFigures (int usedMegabytes, int freeMegabytes) = 0;
    virtual void ShowMessage (const juce::String& text) = 0; ///< the empty text clears the message line

    // Confirmation window
    virtual void ShowConfirmation() = 0; ///< reset to its first state, then made visible
    virtual void HideConfirmation() = 0;

    // Strips
    virtual void SetRecordToggle (int input, bool on) = 0;
    virtual void SetMuteToggle (int channel, bool on) = 0;
    virtual void SetSoloToggle (int channel, bool on) = 0;
    virtual void SetChannelSourceMask (int channel, uint32_t mask) = 0;
    virtual void SetChannelArmed (int channel, bool armed) = 0;
    virtual void SetChannelDimmed (int channel, bool dimmed) = 0;
    virtual void SelectBus (int channel, int bus) = 0;
    virtual void SetToMainState (int bus, bool on) = 0; ///< ignored without mix-bus strips

    // Loop information display and cursors
    virtual void SetCursorAngle (float radians) = 0;
    virtual void SetCursorState (uint32_t loopType, int lowerNumber) = 0;
    virtual void SetLowerNumber (int value) = 0;
    virtual void SetUpperNumber (int value) = 0;
    virtual void RedrawCursors() = 0;

    // Mix reset
    virtual void ResetSliders() = 0;      ///< loop strips to volume 127 and pan 64, bus volumes too
    virtual void ResetBusSelectors() = 0; ///< every loop strip selects bus 0
};
} // namespace Work
