#pragma once

#include "core/GuiTimer.h"
#include "engine/audio/AudioHostView.h"
#include "engine/looper/LooperView.h"
#include "ui/transport/TransportComponent.h"
#include "ui/widgets/HeldKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class FadeLabelComponent;
class InputChannelsComponent;
class LoopChannelsComponent;
class LoopInfoComponent;
class LooperGuiSide;
class MainAudio;
class MidiComponent;
class MidiInputCallbackManager;
class MixBusesComponent;
class SecondWindow;

/**
    The main view: every widget of the looper's surface, the GUI timer that drives
    the whole user interface, and the looper's and the audio host's views.

    It builds the input strips, loop strips, transport bar, mix-bus strips, loop
    information display, MIDI activity panel, message line and the two status
    labels; it registers every commandable child with the GUI timer, the audio
    device's pre-audio list and the MIDI dispatch manager; it runs the looper's
    user-interface side on its timer and is its view (and, through the main window,
    the audio host's), routing what they report to the child that shows it. It owns
    the reset confirmation window, scales the whole layout from one button size and
    turns four keys into looper commands, once per press however long the key is
    held; held keys are forgotten when the focus leaves the view (except for the
    reset confirmation window, which shares them), since their releases then go
    elsewhere. A mouse press anywhere in the view gives it the keyboard focus, so the
    keys keep working after a widget was used, and so does the framework giving the
    focus to the main window itself (as it does when the window becomes active again,
    for example after the reset confirmation closed). The view is the keyboard's home
    (KeyboardHome): closing a window or alert of the program gives it the focus back.

    Message thread only. The audio host, its looper and the looper's user-interface
    side must exist for the view's whole life, and the audio device must be stopped
    before the view is destroyed (teardown detaches the MIDI inputs and unregisters
    every command object first).
*/
class MainComponent : public juce::Component,
                      public GuiTimerClient,
                      public LooperView,
                      public AudioHostView,
                      private juce::FocusChangeListener
{
public:
    /** The view of the main window: its audio host and looper side, and the
        transport buttons chosen by the settings. */
    explicit MainComponent (MidiInputCallbackManager* midiInputManager);

    /** A view over the given host and looper side (which may be null). */
    MainComponent (MainAudio& audioHost, LooperGuiSide* looperGuiSide, MidiInputCallbackManager* midiInputManager,
                   const TransportComponent::Options& transportOptions);
    ~MainComponent() override;

    /** The one main view, or null. */
    static MainComponent* Instance;

    void SetMidiLearnMode (bool enabled) override;
    void UpdateEffectButtons();
    void LayoutForSize (int buttonSize);

    //==============================================================================
    /** Paint timing: paint marks the start (it draws nothing; the children cover the
        view) and paintOverChildren, which runs after the children, the end. */
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

    //==============================================================================
    // LooperView
    void UsePlayingMenuBar() override;
    void UseMainMenuBar() override;
    void SetPlaying (bool playing) override;
    void SetUndoToggle (bool possible) override;
    void SetRedoToggle (bool possible) override;
    void SetDirectionToggle (bool reversed) override;
    void SetAddDurationValue (int value) override;
    void SetMemoryFigures (int usedMegabytes, int freeMegabytes) override;
    void ShowMessage (const juce::String& text) override;
    void ShowConfirmation() override;
    void HideConfirmation() override;
    void SetRecordToggle (int input, bool on) override;
    void SetMuteToggle (int channel, bool on) override;
    void SetSoloToggle (int channel, bool on) override;
    void SetChannelSourceMask (int channel, uint32_t mask) override;
    void SetChannelArmed (int channel, bool armed) override;
    void SetChannelDimmed (int channel, bool dimmed) override;
    void SelectBus (int channel, int bus) override;
    void SetToMainState (int bus, bool on) override;
    void SetCursorAngle (float radians) override;
    void SetCursorState (uint32_t loopType, int lowerNumber) override;
    void SetLowerNumber (int value) override;
    void SetUpperNumber (int value) override;
    void RedrawCursors() override;
    void ResetSliders() override;
    void ResetBusSelectors() override;

    //==============================================================================
    // AudioHostView
    void ShowDeviceError (const juce::String& title, const juce::String& message) override;
    void SetDeviceStatus (const juce::String& text) override;
    void ResetToMainButtons() override;

    //==============================================================================
    GuiTimer& GetGuiTimer() noexcept { return guiTimer; }
    TransportComponent& GetTransport() noexcept { return *transport; }
    LoopChannelsComponent& GetLoopChannels() noexcept { return *loopChannels; }
    LoopInfoComponent& GetLoopInfo() noexcept { return *loopInfo; }
    InputChannelsComponent& GetInputChannels() noexcept { return *inputs.getFirst(); }
    MixBusesComponent* GetMixBuses() noexcept { return mixBuses.get(); }
    FadeLabelComponent& GetMessageLabel() noexcept { return *messageLabel; }
    MidiComponent& GetMidiActivity() noexcept { return *midiActivity; }
    SecondWindow& GetConfirmationWindow() noexcept { return *confirmation; }
    const HeldKeys& GetHeldKeys() const noexcept { return heldKeys; }
    juce::Label& GetPerformanceLabel() noexcept { return *performanceLabel; }
    juce::Label& GetDeviceStatusLabel() noexcept { return *deviceStatusLabel; }
    int GetUsedMemory() const noexcept { return usedMemory; }
    int GetFreeMemory() const noexcept { return freeMemory; }
    float GetSmoothedPaintTime() const noexcept { return smoothedPaintTime; }

    /** The performance line of the current figures. */
    juce::String BuildPerformanceLine() const;

private:
    /** Forgets the held keys when the focus left the view; when the framework gave the
        keyboard focus to the main window itself, the view takes it. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    void BuildChildren (const TransportComponent::Options& transportOptions);
    void RegisterCommandClients();
    void UnregisterCommandClients();
    void RegisterMeters();
    void UnregisterMeters();
    bool LayoutFits() const;

    MainAudio& audioHost;
    GuiTimer guiTimer { 15 };
    juce::OwnedArray<InputChannelsComponent> inputs;
    std::unique_ptr<FadeLabelComponent> messageLabel;
    std::unique_ptr<LoopChannelsComponent> loopChannels;
    std::unique_ptr<LoopInfoComponent> loopInfo;
    std::unique_ptr<TransportComponent> transport;
    std::unique_ptr<MixBusesComponent> mixBuses;
    std::unique_ptr<MidiComponent> midiActivity;
    std::unique_ptr<juce::Label> performanceLabel;
    std::unique_ptr<juce::Label> deviceStatusLabel;
    HeldKeys heldKeys;
    std::unique_ptr<SecondWindow> confirmation;
    LooperGuiSide* const looperGuiSide;
    float smoothedPaintTime = 0.0f;
    int64_t paintStartMs = 0;
    MidiInputCallbackManager* midiInputManager;
    int usedMemory = 0, freeMemory = 0;
    uint32_t tickCount = 0;

    JUCE_DECLARE_NON_COPYABLE (MainComponent)
};
} // namespace Work
