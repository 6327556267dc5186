#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
class MidiInputCallbackManager;

namespace MidiCommands
{
class CommandListener;
class ControlChangeListener;
class ToggleListener;
} // namespace MidiCommands

/**
    The main window's content while the transport is stopped: it holds the main
    view and the program's look and feel, and carries the two menus and the six
    application commands (options, MIDI learn table, MIDI log, export and import
    of the MIDI associations, about box).

    The options dialog rebuilds the window's content, and so deletes this object,
    while the dialog is open; the command therefore touches only the main window
    and its own local objects once the dialog has returned.

    Message thread only.
*/
class MainContentComponent : public juce::Component, public juce::MenuBarModel, public juce::ApplicationCommandTarget
{
public:
    enum CommandIDs
    {
        optionsCommand = 1,
        midiLearnTableCommand = 2,
        midiLogCommand = 3,
        exportAssociationsCommand = 4,
        importAssociationsCommand = 5,
        aboutCommand = 6
    };

    explicit MainContentComponent (MidiInputCallbackManager* midiInputs);
    ~MainContentComponent() override;

    juce::Component* GetMainView() const noexcept { return mainView.get(); }

    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** Learn entry points of the widgets' learn menus: the MIDI log window opens as
        learn target for the listener once the menu has closed. */
    static void LearnCommandFromMidiLog (MidiCommands::CommandListener* listener);
    static void LearnControlChangeFromMidiLog (MidiCommands::ControlChangeListener* listener);
    static void LearnToggleFromMidiLog (MidiCommands::ToggleListener* listener);

    /** The options dialog (command 1). */
    static void RunOptionsDialog (juce::Component* centreAround);

private:
    static void OpenMidiLogLater();

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::unique_ptr<juce::Component> mainView;

    JUCE_DECLARE_NON_COPYABLE (MainContentComponent)
};

/** The content that replaces the main content as menu-bar model while the
    transport runs: one empty menu, and no command that does anything. */
class PlayingContentComponent : public juce::Component, public juce::MenuBarModel, public juce::ApplicationCommandTarget
{
public:
    PlayingContentComponent() = default;

    juce::StringArray getMenuBarNames() override { return { juce::String() }; }
    juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
    void menuItemSelected (int, int) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override { commands.add (1); }
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo&) override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE (PlayingContentComponent)
};
} // namespace Work
