/*
 * Implements factory and access functions that let the window code create and reach the main view,
 * the look and feel, the MIDI log window and the MIDI learn table without seeing their concrete
 * classes. Each function that takes a base-class pointer downcasts it with dynamic_cast. When the
 * pointer is null or of another type, the function does nothing or returns null. Both MIDI windows
 * get one colour set, built from the scheme and channel colours at the moment they are created.
 */
#include "ui/window/ContentParts.h"

#include "ui/look/CustomLookAndFeel.h"
#include "ui/main/MainComponent.h"
#include "ui/main/MidiComponent.h"
#include "ui/look/UiColours.h"
#include "midi/gui/MidiLearnComponent.h"
#include "midi/gui/MidiLogComponent.h"
#include "midi/gui/MidiLogWindow.h"

namespace Work
{
namespace
{
MidiWindowColours GetMidiWindowColours()
{
    MidiWindowColours colours;
    colours.background = GetSchemeColour (0);
    colours.button = GetSchemeColour (3);
    colours.windowBackground = GetChannelColour (0);
    return colours;
}

// Returns null for a null window or for one that is not a MidiLogWindow, which turns the three
// learn-target setters into no-ops.
MidiLogComponent* LogOf (juce::DocumentWindow* window)
{
    auto* logWindow = dynamic_cast<MidiLogWindow*> (window);
    return logWindow != nullptr ? &logWindow->GetLogComponent() : nullptr;
}
} // namespace

std::unique_ptr<juce::Component> CreateMainView (MidiInputCallbackManager* midiInputs)
{
    return std::make_unique<MainComponent> (midiInputs);
}

void UpdateEffectButtons (juce::Component* mainView)
{
    // A view of another type is ignored, so the call is harmless before or without a
    // MainComponent.
    if (auto* view = dynamic_cast<MainComponent*> (mainView))
        view->UpdateEffectButtons();
}

MidiCommands::MidiGuiManager::MidiInputCallbackNotificationClient* GetMidiActivity (juce::Component* mainView)
{
    auto* view = dynamic_cast<MainComponent*> (mainView);
    // Returns null when mainView is not a MainComponent. The window passes that result on as the
    // MIDI manager's notification client.
    return view != nullptr ? &view->GetMidiActivity() : nullptr;
}

std::unique_ptr<juce::LookAndFeel> CreateLookAndFeel() { return std::make_unique<CustomLookAndFeel>(); }

std::unique_ptr<juce::DocumentWindow> CreateMidiLogWindow (const juce::String& title,
                                                           MidiInputCallbackManager* midiInputs,
                                                           MidiCommands::MidiGuiManager* manager)
{
    auto window = std::make_unique<MidiLogWindow> (title, midiInputs, GetMidiWindowColours());
    // Gives the log component the manager here, so every window from this factory has it. A null
    // manager is passed on as it is.
    window->GetLogComponent().SetMidiGuiManager (manager);
    return window;
}

void SetMidiLogLearnTarget (juce::DocumentWindow* window, MidiCommands::CommandListener* listener)
{
    if (auto* log = LogOf (window))
        log->SetCommandLearnTarget (listener);
}

void SetMidiLogLearnTarget (juce::DocumentWindow* window, MidiCommands::ControlChangeListener* listener)
{
    if (auto* log = LogOf (window))
        log->SetControlChangeLearnTarget (listener);
}

void SetMidiLogLearnTarget (juce::DocumentWindow* window, MidiCommands::ToggleListener* listener)
{
    if (auto* log = LogOf (window))
        log->SetToggleLearnTarget (listener);
}

std::unique_ptr<juce::Component> CreateMidiLearnTable (const MidiCommands::MidiGuiManager* manager)
{
    return std::make_unique<MidiLearnComponent> (manager, GetMidiWindowColours());
}
} // namespace Work
