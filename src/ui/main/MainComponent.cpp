/*
 * Builds and runs the main view. The constructor creates the child strips, becomes the looper
 * side's view, registers meters, MIDI-learn mode and command clients, and only then starts the GUI
 * timer and MIDI input. The destructor undoes these steps before freeing the children. resized
 * searches for the largest button size whose layout fits the view. Each GUI timer tick refreshes
 * the performance figures and drives the audio host and the MIDI panel. Key presses become looper
 * posts once per held key, and the LooperView and AudioHostView callbacks forward each report to
 * the child that shows it.
 */
#include "ui/main/MainComponent.h"

#include "core/NowMs.h"
#include "core/ScrambledText.h"
#include "engine/looper/LooperGuiSide.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/TornavelLooper.h"
#include "midi/MidiGuiManager.h"
#include "midi/MidiInputCallbackManager.h"
#include "dialogs/gui/KeyboardHome.h"
#include "ui/look/ColourScheme.h"
#include "ui/widgets/FadeLabelComponent.h"
#include "ui/strips/InputChannelsComponent.h"
#include "ui/strips/LoopChannelsComponent.h"
#include "ui/strips/LoopInfoComponent.h"
#include "ui/window/MainAppWindow.h"
#include "ui/main/MidiComponent.h"
#include "ui/strips/MixBusesComponent.h"
#include "ui/transport/SecondWindow.h"

namespace Work
{
namespace
{
// These are the pieces of the performance line, in the order BuildPerformanceLine joins them with
// the draw time, audio load, used memory and total memory.
constexpr auto paintTimeText = ScrambleText<5> ("Draw ");
constexpr auto cpuText = ScrambleText<12> (" ms, audio ");
constexpr auto usedMemoryText = ScrambleText<17> (" %, memory ");
constexpr auto totalMemoryText = ScrambleText<3> (" / ");
constexpr auto megabytesText = ScrambleText<3> (" MB");

// Both status labels share this setup: small, non-editable, left-aligned text in the scheme's
// normal colour on its background colour.
std::unique_ptr<juce::Label> MakeStatusLabel()
{
    auto label = std::make_unique<juce::Label>();
    label->setFont (juce::Font (12.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, SchemeColour (ColourScheme::normal));
    label->setColour (juce::Label::backgroundColourId, SchemeColour (ColourScheme::background));
    return label;
}
} // namespace

MainComponent* MainComponent::Instance = nullptr;

// Dereferences MainAppWindow::Instance, so the main window must exist before this view is built.
MainComponent::MainComponent (MidiInputCallbackManager* inputManager) :
    MainComponent (MainAppWindow::Instance->GetMainAudio(), MainAppWindow::Instance->GetLooperGuiSide(), inputManager,
                   TransportComponent::Options::FromSettings())
{
}

MainComponent::MainComponent (MainAudio& host, LooperGuiSide* guiSide, MidiInputCallbackManager* inputManager,
                              const TransportComponent::Options& transportOptions) :
    audioHost (host),
    looperGuiSide (guiSide), midiInputManager (inputManager)
{
    Instance = this;
    // The confirmation window is given the same held-key record and must exist before
    // RegisterCommandClients hands it to the transport.
    confirmation = std::make_unique<SecondWindow> (heldKeys);
    BuildChildren (transportOptions);

    if (looperGuiSide != nullptr)
        looperGuiSide->SetView (this);

    // The order matters. SetMidiLearnMode dereferences the transport and loop strips, so it must
    // follow BuildChildren, and the timer starts and MIDI input is enabled only after every client
    // is registered.
    RegisterMeters();
    SetMidiLearnMode (true);
    RegisterCommandClients();
    guiTimer.Start();

    if (midiInputManager != nullptr)
        midiInputManager->Enable();

    // Listening to nested children's mouse events lets mouseDown here see presses on any widget in
    // the view.
    setWantsKeyboardFocus (true);
    addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    KeyboardHome::Set (this);
}

MainComponent::~MainComponent()
{
    // The keyboard home is cleared only if it still points at this view, so another home set later
    // is left alone.
    if (KeyboardHome::Get() == this)
        KeyboardHome::Set (nullptr);

    juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (looperGuiSide != nullptr)
        looperGuiSide->SetView (nullptr);

    // MIDI input is disabled and the timer stopped before any client is unregistered. The children
    // are freed only after every timer, device and MIDI registration pointing at them has been
    // undone.
    if (midiInputManager != nullptr)
        midiInputManager->Disable();

    setVisible (false);
    guiTimer.Stop();
    UnregisterCommandClients();
    UnregisterMeters();

    inputs.clear();
    messageLabel.reset();
    transport.reset();
    loopInfo.reset();
    loopChannels.reset();
    mixBuses.reset();
    performanceLabel.reset();
    deviceStatusLabel.reset();
    midiActivity.reset();
    confirmation.reset();
    Instance = nullptr;
}

void MainComponent::BuildChildren (const TransportComponent::Options& transportOptions)
{
    // One input container is built. LayoutForSize and GetInputChannels dereference the first and
    // last elements, so inputs must never be empty.
    addAndMakeVisible (inputs.add (new InputChannelsComponent (2, true, 0, 0, 1)));

    loopChannels = std::make_unique<LoopChannelsComponent> (8, 1, true, true, true, 1);
    addAndMakeVisible (loopChannels.get());

    transport = std::make_unique<TransportComponent> (transportOptions);
    addAndMakeVisible (transport.get());

    mixBuses = std::make_unique<MixBusesComponent> (1);
    addAndMakeVisible (mixBuses.get());

    // Without a loop mixer the loop strips get no mixer channels.
    if (auto* mixer = audioHost.GetLoopMixer())
        loopChannels->SetMixerChannels (*mixer);

    performanceLabel = MakeStatusLabel();
    addAndMakeVisible (performanceLabel.get());
    deviceStatusLabel = MakeStatusLabel();
    addAndMakeVisible (deviceStatusLabel.get());

    loopInfo = std::make_unique<LoopInfoComponent>();
    addAndMakeVisible (loopInfo.get());

    messageLabel = std::make_unique<FadeLabelComponent> (SchemeColour (ColourScheme::highlight),
                                                         SchemeColour (ColourScheme::normal),
                                                         SchemeColour (ColourScheme::background), 1000);
    messageLabel->SetJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (messageLabel.get());

    midiActivity = std::make_unique<MidiComponent>();
    addAndMakeVisible (midiActivity.get());
}

void MainComponent::RegisterCommandClients()
{
    // The MIDI GUI manager may be null. It is then skipped as a timer client and passed on as null
    // to each strip, which registers its own commandable widgets.
    auto& device = audioHost.GetAudioDevice();
    auto* manager = device.GetMidiGuiManager();

    guiTimer.AddClient (this);

    if (looperGuiSide != nullptr)
        guiTimer.AddClient (looperGuiSide);

    if (manager != nullptr)
        guiTimer.AddClient (manager);

    guiTimer.AddClient (messageLabel.get());

    for (auto* input : inputs)
        input->RegisterCommandClients (manager, &guiTimer, &device);

    transport->RegisterCommandClients (manager, &guiTimer, &device, confirmation.get());
    loopChannels->RegisterCommandClients (manager, &guiTimer, &device);
    loopInfo->RegisterTimerClients (guiTimer);

    if (mixBuses != nullptr)
        mixBuses->RegisterCommandClients (manager, &guiTimer, &device);
}

// Undoes RegisterCommandClients, fetching the same device and manager again so each strip
// unregisters from the objects it registered with.
void MainComponent::UnregisterCommandClients()
{
    auto& device = audioHost.GetAudioDevice();
    auto* manager = device.GetMidiGuiManager();

    for (auto* input : inputs)
        input->UnregisterCommandClients (manager, &guiTimer, &device);

    loopChannels->UnregisterCommandClients (manager, &guiTimer, &device);
    transport->UnregisterCommandClients (manager, &guiTimer, &device, confirmation.get());
    loopInfo->UnregisterTimerClients (guiTimer);

    if (manager != nullptr)
        guiTimer.RemoveClient (manager);

    if (looperGuiSide != nullptr)
        guiTimer.RemoveClient (looperGuiSide);

    guiTimer.RemoveClient (this);
    guiTimer.RemoveClient (messageLabel.get());

    if (mixBuses != nullptr)
        mixBuses->UnregisterCommandClients (manager, &guiTimer, &device);
}

void MainComponent::RegisterMeters()
{
    for (auto* input : inputs)
        input->RegisterMeters (audioHost);

    loopChannels->RegisterMeters (audioHost);

    if (mixBuses != nullptr)
        mixBuses->RegisterMeters (audioHost);
}

void MainComponent::UnregisterMeters()
{
    for (auto* input : inputs)
        input->UnregisterMeters();

    loopChannels->UnregisterMeters();

    if (mixBuses != nullptr)
        mixBuses->UnregisterMeters();
}

// Propagates the mode to every strip and, when present, to the MIDI GUI manager.
void MainComponent::SetMidiLearnMode (bool enabled)
{
    transport->SetMidiLearnMode (enabled);
    loopChannels->SetMidiLearnMode (enabled);

    if (mixBuses != nullptr)
        mixBuses->SetMidiLearnMode (enabled);

    for (auto* input : inputs)
        input->SetMidiLearnMode (enabled);

    if (auto* manager = audioHost.GetAudioDevice().GetMidiGuiManager())
        manager->SetMidiLearnMode (enabled);
}

void MainComponent::UpdateEffectButtons()
{
    if (mixBuses != nullptr)
        mixBuses->UpdateEffectNames();
}

//==============================================================================
void MainComponent::LayoutForSize (int s)
{
    // Lays out from one button size s. Input containers go left to right at the top, the loop
    // strips go under the first input and the transport under the loop strips. The MIDI panel and
    // loop information sit right of the last input, the message line runs along the top right and
    // the two status labels share the bottom 18 px.
    const int w = getWidth();
    const int h = getHeight();

    for (auto* input : inputs)
        input->LayoutForSize (s);

    // The loop information is sized first (90% of s) because the MIDI panel takes its height from
    // it.
    loopInfo->LayoutForSize ((int) ((float) s * 0.9f));
    midiActivity->LayoutForHeight (loopInfo->getHeight());

    int x = 5;

    for (int i = 0; i < inputs.size(); ++i)
    {
        if (i > 0)
        {
            const auto* previous = inputs[i - 1];
            // Each later input starts after the previous one's right edge plus a tenth of its
            // height. For example, a previous container at x 5, 200 wide and 100 high puts the
            // next at x 215.
            x = previous->getX() + previous->getWidth() + previous->getHeight() / 10;
        }

        inputs[i]->setTopLeftPosition (x, 0);
    }

    const auto* firstInput = inputs.getFirst();
    const auto* lastInput = inputs.getLast();

    loopChannels->LayoutForSize (s);
    loopChannels->setTopLeftPosition (5, firstInput->getBottom() + 8);

    const int x0 = lastInput->getRight() + s / 4;
    midiActivity->setTopLeftPosition (x0, h / 12);
    loopInfo->setTopLeftPosition (x0 + midiActivity->getWidth() + s / 4, h / 12);

    // The message line is 3% of the view's height tall, which is 24 px for a height of 800.
    messageLabel->setBounds (x0, 0, w - x0, (int) ((float) h * 0.03f));

    transport->SetButtonSize ((int) ((float) s * 0.8f));
    transport->setTopLeftPosition (5, loopChannels->getBottom() + 8);

    deviceStatusLabel->setBounds (0, h - 18, w - 250, 16);
    performanceLabel->setBounds (w - 250, h - 18, 230, 16);

    if (mixBuses != nullptr)
    {
        mixBuses->LayoutForSize (s);
        mixBuses->setTopLeftPosition (loopChannels->getRight() + loopChannels->getHeight() / 24, loopChannels->getY());
    }

    confirmation->setSize (h / 3, h / 3);
}

bool MainComponent::LayoutFits() const
{
    const int w = getWidth();

    // Keeping the transport's bottom at or above height - 20 leaves it 2 px clear of the status
    // labels, which start at height - 18. Input strips and the loop information are not checked.
    return transport->getRight() <= w && loopChannels->getRight() <= w && transport->getBottom() <= getHeight() - 20 &&
           (mixBuses == nullptr || mixBuses->getRight() <= w);
}

void MainComponent::resized()
{
    // The largest factor that fits, searched downwards; a button size below 1 ends
    // the search, so a window too small for anything still gets a layout.
    for (float f = 0.14f;; f -= 0.002f)
    {
        // At a height of 600 the search starts at s = 84 and lowers s by about 1.2 px per step.
        const int s = (int) ((float) getHeight() * f);
        LayoutForSize (juce::jmax (1, s));

        if (s <= 1 || LayoutFits())
            break;
    }
}

//==============================================================================
void MainComponent::paint (juce::Graphics&) { paintStartMs = NowMs(); }

void MainComponent::paintOverChildren (juce::Graphics&)
{
    // Exponential smoothing with weight 0.1. For example, a smoothed 10 ms and a new 20 ms paint
    // give 11 ms.
    const auto elapsed = (float) (NowMs() - paintStartMs);
    smoothedPaintTime += (elapsed - smoothedPaintTime) * 0.1f;
}

juce::String MainComponent::BuildPerformanceLine() const
{
    // getCpuUsage gives a proportion of 0 to 1, truncated here to a whole percentage. The total
    // memory shown is used plus free.
    const auto cpu = (int) (audioHost.GetAudioDevice().GetDeviceManager().getCpuUsage() * 100.0);

    return paintTimeText.ToString() + juce::String (smoothedPaintTime, 1) + cpuText.ToString() + juce::String (cpu) +
           usedMemoryText.ToString() + juce::String (usedMemory) + totalMemoryText.ToString() +
           juce::String (usedMemory + freeMemory) + megabytesText.ToString();
}

void MainComponent::GuiTimerCallback (const juce::Time& now, int)
{
    const auto line = BuildPerformanceLine();

    // The line is built on every tick but shown only on every tenth, while the audio host and MIDI
    // panel are driven on every tick.
    if (tickCount++ % 10 == 0)
        performanceLabel->setText (line, juce::sendNotification);

    audioHost.GuiTimerTick();
    midiActivity->Update (now);
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    auto* looper = TornavelLooper::GetInstance();

    if (looper == nullptr)
        return false;

    const int code = key.getKeyCode();
    const bool looperKey = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey ||
                           code == juce::KeyPress::spaceKey || code == juce::KeyPress::deleteKey ||
                           code == juce::KeyPress::backspaceKey;

    // heldKeys.Press refuses a key that is already held, so auto-repeat posts nothing until the
    // key is released.
    if (!looperKey || !heldKeys.Press (code))
        return false;

    // The millisecond time is posted as two 32-bit halves. For example, 0x100000005 gives low 5
    // and high 1.
    const auto t = (uint64_t) NowMs();
    const auto low = (uint32_t) (t & 0xFFFFFFFFu);
    const auto high = (uint32_t) (t >> 32);

    if (code == juce::KeyPress::leftKey)
        looper->PostMoveCursor (0, false, low, high);
    else if (code == juce::KeyPress::rightKey)
        looper->PostMoveCursor (0, true, low, high);
    else if (code == juce::KeyPress::spaceKey)
        looper->PostStartStop (low, high);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        looper->PostResetLoops();

    // Returning false even after posting lets the framework keep offering the key to other key
    // listeners and parents.
    return false;
}

bool MainComponent::keyStateChanged (bool)
{
    // Passes releases to the held-key record so the next press of a released key counts again.
    heldKeys.KeyStateChanged();
    return false;
}

void MainComponent::mouseDown (const juce::MouseEvent&)
{
    // Checking only this component's own focus means the view also takes the focus back from a
    // child widget that holds it.
    if (isShowing() && !hasKeyboardFocus (false))
        grabKeyboardFocus();
}

void MainComponent::globalFocusChanged (juce::Component* focusedComponent)
{
    // Keys released while another window (or none) has the focus are never seen here.
    // The confirmation window shares the record: a Delete held into it stays held.
    const auto within = [focusedComponent] (const juce::Component& area)
    { return focusedComponent == &area || area.isParentOf (focusedComponent); };

    if (!within (*this) && !within (*confirmation))
        heldKeys.Forget();

    // The comparison with this stops a view that is itself the top-level component from grabbing
    // the focus it already has.
    if (focusedComponent != nullptr && focusedComponent != this && focusedComponent == getTopLevelComponent() &&
        isShowing())
        grabKeyboardFocus();
}

//==============================================================================
void MainComponent::UsePlayingMenuBar()
{
    // There may be no main window, in which case the menu bar is left as it is.
    if (auto* window = MainAppWindow::Instance)
        window->UsePlayingMenuBar();
}

void MainComponent::UseMainMenuBar()
{
    if (auto* window = MainAppWindow::Instance)
        window->UseMainMenuBar();
}

void MainComponent::SetPlaying (bool playing)
{
    if (auto* button = transport->GetStartStopButton())
        button->SetPlaying (playing);

    loopInfo->SetPlaying (playing);
}

void MainComponent::SetUndoToggle (bool possible)
{
    if (auto* button = transport->GetUndoButton())
        button->state = possible;
}

void MainComponent::SetRedoToggle (bool possible)
{
    if (auto* button = transport->GetRedoButton())
        button->state = possible;
}

void MainComponent::SetDirectionToggle (bool reversed)
{
    if (auto* button = transport->GetDirectionButton())
        button->state = reversed;
}

void MainComponent::SetAddDurationValue (int value)
{
    if (auto* button = transport->GetAddDurationButton())
        button->SetValue (value);
}

void MainComponent::SetMemoryFigures (int usedMegabytes, int freeMegabytes)
{
    usedMemory = usedMegabytes;
    freeMemory = freeMegabytes;
}

void MainComponent::ShowMessage (const juce::String& text) { messageLabel->SetText (text); }

void MainComponent::ShowConfirmation() { confirmation->ResetAndShow(); }

void MainComponent::HideConfirmation() { confirmation->Hide(); }

void MainComponent::SetRecordToggle (int input, bool on)
{
    // Each input container is given the input index unchanged.
    for (auto* container : inputs)
        container->SetRecordToggle (input, on);
}

void MainComponent::SetMuteToggle (int channel, bool on) { loopChannels->SetMuteToggle (channel, on); }

void MainComponent::SetSoloToggle (int channel, bool on) { loopChannels->SetSoloToggle (channel, on); }

void MainComponent::SetChannelSourceMask (int channel, uint32_t mask)
{
    loopChannels->SetChannelSourceMask (channel, mask);
}

void MainComponent::SetChannelArmed (int channel, bool armed) { loopChannels->SetChannelArmed (channel, armed); }

void MainComponent::SetChannelDimmed (int channel, bool dimmed) { loopChannels->SetChannelDimmed (channel, dimmed); }

void MainComponent::SelectBus (int channel, int bus) { loopChannels->SelectBus (channel, bus); }

void MainComponent::SetToMainState (int bus, bool on)
{
    if (mixBuses != nullptr)
        mixBuses->SetToMainState (bus, on);
}

void MainComponent::SetCursorAngle (float radians) { loopInfo->SetCursorAngle (radians); }

void MainComponent::SetCursorState (uint32_t loopType, int lowerNumber)
{
    // The loop type is passed on as an int.
    loopInfo->SetCursorState ((int) loopType, lowerNumber);
}

void MainComponent::SetLowerNumber (int value) { loopInfo->SetLowerNumber (value); }

void MainComponent::SetUpperNumber (int value) { loopInfo->SetUpperNumber (value); }

void MainComponent::RedrawCursors() { loopChannels->RedrawCursors(); }

void MainComponent::ResetSliders()
{
    // Resets the loop strips' sliders and, when present, the mix buses' volumes.
    loopChannels->ResetSliders();

    if (mixBuses != nullptr)
        mixBuses->ResetVolumes();
}

void MainComponent::ResetBusSelectors() { loopChannels->ResetBusSelectors(); }

//==============================================================================
void MainComponent::ShowDeviceError (const juce::String& title, const juce::String& message)
{
    // The safe pointer becomes null if the focused component is deleted while the alert is open.
    // The alert returns at once, and when it closes, KeyboardHome::Return receives that component
    // or null.
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    juce::AlertWindow::showMessageBoxAsync (
        juce::MessageBoxIconType::NoIcon, title, message, {}, nullptr,
        juce::ModalCallbackFunction::create ([focused] (int) { KeyboardHome::Return (focused.getComponent()); }));
}

void MainComponent::SetDeviceStatus (const juce::String& text)
{
    deviceStatusLabel->setText (text, juce::sendNotification);
}

void MainComponent::ResetToMainButtons()
{
    if (mixBuses != nullptr)
        mixBuses->ResetToMainButtons();
}
} // namespace Work
