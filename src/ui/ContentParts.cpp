/*
 * Supplies the optional parts of the window's content. Each part is compiled in only when its
 * header is found, and otherwise a fallback is built: the placeholder view, a null look and feel,
 * a null log window or learn table, or learn-target setters that do nothing. Callers therefore
 * must accept null results and cannot tell which build they run in except by testing for null or
 * by casting.
 */
#include "ContentParts.h"

#include "PlaceholderMainView.h"
#include "UiColours.h"
#include "midi/MidiGuiManager.h"

#if __has_include("ui/MainComponent.h")
#include "ui/MainComponent.h"
// When the header is absent this macro stays undefined, and #if treats it as 0, selecting the
// fallback branch.
#define TORNAVEL_FULL_MAIN_VIEW 1
#endif

#if __has_include("ui/CustomLookAndFeel.h")
#include "ui/CustomLookAndFeel.h"
#define TORNAVEL_CUSTOM_LOOK_AND_FEEL 1
#endif

#if __has_include("midi/gui/MidiLogWindow.h")
#include "midi/gui/MidiLogWindow.h"
#define TORNAVEL_MIDI_LOG_WINDOW 1
#endif

#if __has_include("midi/gui/MidiLearnComponent.h")
#include "midi/gui/MidiLearnComponent.h"
#define TORNAVEL_MIDI_LEARN_TABLE 1
#endif

namespace Work
{
// The input manager reaches only the full main view. The placeholder ignores it.
std::unique_ptr<juce::Component> CreateMainView ([[maybe_unused]] MidiInputCallbackManager* midiInputs)
{
#if TORNAVEL_FULL_MAIN_VIEW
    return std::make_unique<MainComponent> (midiInputs);
#else
    return std::make_unique<PlaceholderMainView>();
#endif
}

// Does nothing for the placeholder view or for a null pointer, because the cast then yields null.
void UpdateEffectButtons ([[maybe_unused]] juce::Component* mainView)
{
#if TORNAVEL_FULL_MAIN_VIEW
    if (auto* view = dynamic_cast<MainComponent*> (mainView))
        view->UpdateEffectButtons();
#endif
}

// Null when there is no custom look and feel.
std::unique_ptr<juce::LookAndFeel> CreateLookAndFeel()
{
#if TORNAVEL_CUSTOM_LOOK_AND_FEEL
    return std::make_unique<CustomLookAndFeel>();
#else
    return {};
#endif
}

std::unique_ptr<juce::DocumentWindow> CreateMidiLogWindow ([[maybe_unused]] const juce::String& title,
                                                           [[maybe_unused]] MidiInputCallbackManager* midiInputs,
                                                           [[maybe_unused]] MidiCommands::MidiGuiManager* manager)
{
#if TORNAVEL_MIDI_LOG_WINDOW
    // The window is built with scheme entries 0 and 3 as its colours.
    auto window = std::make_unique<MidiLogWindow> (title, midiInputs, GetSchemeColour (0), GetSchemeColour (3));

    // The manager is handed over only when the window's content really is a MidiLogComponent, so a
    // window with other content is returned without it.
    if (auto* log = dynamic_cast<MidiLogComponent*> (window->getContentComponent()))
        log->SetMidiGuiManager (manager);

    return window;
#else
    return {};
#endif
}

#if TORNAVEL_MIDI_LOG_WINDOW
namespace
{
// Null for a null window or for content of another type, which makes each learn-target setter a
// no-op in those cases.
MidiLogComponent* LogOf (juce::DocumentWindow* window)
{
    return window != nullptr ? dynamic_cast<MidiLogComponent*> (window->getContentComponent()) : nullptr;
}
} // namespace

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
#else
// Stubs keep the same three overloads, so callers compile unchanged without the log window.
void SetMidiLogLearnTarget (juce::DocumentWindow*, MidiCommands::CommandListener*) {}
void SetMidiLogLearnTarget (juce::DocumentWindow*, MidiCommands::ControlChangeListener*) {}
void SetMidiLogLearnTarget (juce::DocumentWindow*, MidiCommands::ToggleListener*) {}
#endif

std::unique_ptr<juce::Component> CreateMidiLearnTable()
{
#if TORNAVEL_MIDI_LEARN_TABLE
    return std::make_unique<MidiLearnComponent>();
#else
    return {};
#endif
}
} // namespace Work
