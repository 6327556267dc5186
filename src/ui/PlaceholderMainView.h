#pragma once

#include "core/GuiTimer.h"
#include "engine/AudioHostView.h"
#include "engine/LooperView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    A plain main view: the status line and the looper's messages on the program's
    background, ticking the looper's user-interface side and the MIDI dispatch
    manager. The window's content uses it when the program is built without the
    full main view.
*/
class PlaceholderMainView : public juce::Component, public GuiTimerClient, public LooperView, public AudioHostView
{
public:
    PlaceholderMainView();
    ~PlaceholderMainView() override;

    void paint (juce::Graphics& g) override;
    void GuiTimerCallback (const juce::Time&, int) override {}

    juce::String GetStatusText() const { return status; }
    juce::String GetMessageText() const { return message; }

    // LooperView
    void SetMidiLearnMode (bool) override {}
    void UsePlayingMenuBar() override;
    void UseMainMenuBar() override;
    void SetPlaying (bool) override {}
    void SetUndoToggle (bool) override {}
    void SetRedoToggle (bool) override {}
    void SetDirectionToggle (bool) override {}
    void SetAddDurationValue (int) override {}
    void SetMemoryFigures (int, int) override {}
    void ShowMessage (const juce::String& text) override;
    void ShowConfirmation() override {}
    void HideConfirmation() override {}
    void SetRecordToggle (int, bool) override {}
    void SetMuteToggle (int, bool) override {}
    void SetSoloToggle (int, bool) override {}
    void SetChannelSourceMask (int, uint32_t) override {}
    void SetChannelArmed (int, bool) override {}
    void SetChannelDimmed (int, bool) override {}
    void SelectBus (int, int) override {}
    void SetToMainState (int, bool) override {}
    void SetCursorAngle (float) override {}
    void SetCursorState (uint32_t, int) override {}
    void SetLowerNumber (int) override {}
    void SetUpperNumber (int) override {}
    void RedrawCursors() override {}
    void ResetSliders() override {}
    void ResetBusSelectors() override {}

    // AudioHostView (the window shows the errors)
    void ShowDeviceError (const juce::String&, const juce::String&) override {}
    void SetDeviceStatus (const juce::String& text) override;
    void ResetToMainButtons() override {}

private:
    GuiTimer timer { 15 };
    juce::String status, message;

    JUCE_DECLARE_NON_COPYABLE (PlaceholderMainView)
};
} // namespace Work
