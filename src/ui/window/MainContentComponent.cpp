/*
 * Implements the main content component, which holds the main view, installs the default look and
 * feel, provides the MIDI and Options menus and handles their six commands. Commands reach the
 * window through MainAppWindow::Instance instead of a stored pointer, because the options dialog
 * can rebuild the content and delete this component while it runs. Modal dialogs give the keyboard
 * focus back when they close, through KeyboardHome::Scope. The static learn functions set the MIDI
 * log's learn target and then open the log through the current content's command.
 */
#include "ui/window/MainContentComponent.h"

#include "ui/window/AboutBoxComponent.h"
#include "ui/window/ContentParts.h"
#include "ui/window/MainAppWindow.h"
#include "ui/settings/MainSettings.h"
#include "ui/settings/OptionsComponent.h"
#include "ui/settings/OptionsDialogWindow.h"
#include "ui/look/UiColours.h"
#include "core/ScrambledText.h"
#include "engine/looper/TornavelLooper.h"
#include "dialogs/Dialogs.h"
#include "dialogs/gui/KeyboardHome.h"
#include "midi/gui/MidiWindowTexts.h"

namespace Work
{
namespace
{
constexpr auto midiMenuName = ScrambleText<16> ("MIDI");
constexpr auto optionsMenuName = ScrambleText<16> ("Options");

constexpr auto optionsName = ScrambleText<32> ("Options...");
constexpr auto learnTableName = ScrambleText<32> ("MIDI learn table...");
constexpr auto midiLogName = ScrambleText<32> ("MIDI log");
constexpr auto exportName = ScrambleText<32> ("Export MIDI assignments...");
constexpr auto importName = ScrambleText<32> ("Import MIDI assignments...");
constexpr auto aboutName = ScrambleText<32> ("About...");
constexpr auto playingName = ScrambleText<32> ("Playing");

constexpr auto optionsTitle = ScrambleText<32> ("Options");
constexpr auto aboutTitle = ScrambleText<32> ("About");
constexpr auto optionsNotice = ScrambleText<64> ("The options can be changed only while the part is empty");

// Only the six content commands have names; any other ID gets an empty string.
juce::String CommandName (int commandID)
{
    switch (commandID)
    {
        case MainContentComponent::optionsCommand:
            return optionsName.ToString();
        case MainContentComponent::midiLearnTableCommand:
            return learnTableName.ToString();
        case MainContentComponent::midiLogCommand:
            return midiLogName.ToString();
        case MainContentComponent::exportAssociationsCommand:
            return exportName.ToString();
        case MainContentComponent::importAssociationsCommand:
            return importName.ToString();
        case MainContentComponent::aboutCommand:
            return aboutName.ToString();
        default:
            return {};
    }
}

/** Runs a modal dialog that Escape closes; the options and the learn table stand on
    channel colour 0 like every modal dialog, the about box on the background colour.
    Closed, it gives the keyboard back. */
void ShowModal (const juce::String& title, juce::Component* content, juce::Component* centreAround,
                juce::Colour background)
{
    // The scope object restores the keyboard focus when it ends, after the modal loop has
    // returned. The dialog is not resizable, and the caller keeps ownership of content.
    const KeyboardHome::Scope focusBack;
    juce::DialogWindow::showModalDialog (title, content, centreAround, background, true, false, false);
}
} // namespace

MainContentComponent::MainContentComponent (MidiInputCallbackManager* midiInputs)
{
    // Made the default before the main view is created, so the view and its children are built
    // with it.
    lookAndFeel = CreateLookAndFeel();

    if (lookAndFeel != nullptr)
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    mainView = CreateMainView (midiInputs);
    addAndMakeVisible (*mainView);
}

MainContentComponent::~MainContentComponent()
{
    // The main view goes before the look and feel it uses. The MIDI log window is deleted here
    // too, which is why RebuildContent recreates it.
    mainView.reset();

    if (auto* window = MainAppWindow::Instance)
        window->DeleteMidiLogWindow();

    // The default is cleared before the object it points to is freed.
    if (lookAndFeel != nullptr)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    lookAndFeel.reset();
}

void MainContentComponent::resized() { mainView->setBounds (0, 0, getWidth(), getHeight()); }

juce::StringArray MainContentComponent::getMenuBarNames()
{
    return { midiMenuName.ToString(), optionsMenuName.ToString() };
}

juce::PopupMenu MainContentComponent::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    auto* window = MainAppWindow::Instance;
    // With no window or no command manager yet, the menu comes back empty.
    auto* commands = window != nullptr ? window->GetCommandManager() : nullptr;

    if (commands == nullptr)
        return menu;

    // Index 0 is the MIDI menu and 1 the Options menu, in the order that getMenuBarNames gives.
    if (index == 0)
    {
        menu.addCommandItem (commands, midiLearnTableCommand);
        menu.addSeparator();
        menu.addCommandItem (commands, exportAssociationsCommand);
        menu.addCommandItem (commands, importAssociationsCommand);
        menu.addSeparator();
        menu.addCommandItem (commands, midiLogCommand);
    }
    else if (index == 1)
    {
        menu.addCommandItem (commands, optionsCommand);
        menu.addSeparator();
        menu.addCommandItem (commands, aboutCommand);
    }

    return menu;
}

juce::ApplicationCommandTarget* MainContentComponent::getNextCommandTarget()
{
    // Commands this component does not handle pass up to the first parent that is a command
    // target.
    return findFirstTargetParentComponent();
}

void MainContentComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ optionsCommand, exportAssociationsCommand, importAssociationsCommand, midiLogCommand,
                         midiLearnTableCommand, aboutCommand });
}

void MainContentComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Only IDs from optionsCommand to aboutCommand get a name and description, with no category
    // and no flags.
    if (commandID < optionsCommand || commandID > aboutCommand)
        return;

    const auto name = CommandName (commandID);
    result.setInfo (name, name, {}, 0);
}

bool MainContentComponent::perform (const InvocationInfo& info)
{
    // Read once before the switch. The options case must not touch this object or window
    // afterwards, because the content may have been rebuilt.
    auto* window = MainAppWindow::Instance;

    switch (info.commandID)
    {
        case optionsCommand:
            RunOptionsDialog (this);
            break; // this object may be gone now: nothing more may use it

        case midiLearnTableCommand:
        {
            // With no window the table gets a null manager. The table is owned here and outlives
            // the modal loop.
            auto table = CreateMidiLearnTable (window != nullptr ? window->GetMidiGuiManager() : nullptr);
            table->setSize (800, 600);
            ShowModal (MidiWindowTexts::LearnTableTitle(), table.get(), this, GetChannelColour (0));
            break;
        }

        case midiLogCommand:
            if (window != nullptr)
                window->ShowMidiLogWindow();
            break;

        case exportAssociationsCommand:
            if (auto* manager = window != nullptr ? window->GetMidiGuiManager() : nullptr)
                manager->ExportAssociations();
            break;

        case importAssociationsCommand:
            if (auto* manager = window != nullptr ? window->GetMidiGuiManager() : nullptr)
                manager->ImportAssociations();
            break;

        case aboutCommand:
        {
            // The about box lives on the stack for the length of the modal loop.
            AboutBoxComponent about;
            ShowModal (aboutTitle.ToString(), &about, this, GetSchemeColour (0));
            break;
        }

        default:
            break;
    }

    // Every command, including unknown ones, reports itself as handled.
    return true;
}

void MainContentComponent::RunOptionsDialog (juce::Component* centreAround)
{
    auto* window = MainAppWindow::Instance;

    if (window == nullptr)
        return;

    auto& host = window->GetMainAudio();
    auto* looper = host.GetLooper();

    // While the part holds loops, the options cannot be changed, and the user gets a notice
    // instead.
    if (looper != nullptr && looper->PartHoldsLoops())
    {
        Dialogs::Message (optionsNotice.ToString());
        return;
    }

    // The window leaves full screen for the dialog and returns to it afterwards.
    const bool leftFullScreen = window->isFullScreen();

    if (leftFullScreen)
        window->setFullScreen (false);

    // Without a looper, the options see no inputs and no outputs. Outputs count two per bus, so
    // four buses give eight.
    const int inputs = looper != nullptr ? looper->GetInputCount() : 0;
    const int outputs = looper != nullptr ? 2 * host.GetBusCount() : 0;
    auto options = std::make_unique<OptionsComponent> (window->GetSettings(), host.GetAudioDevice(), inputs, outputs);

    if (looper != nullptr)
        looper->PostSetMidiClockSync (0);

    window->HideMidiLogWindow();

    // Closed, the dialog gives the keyboard back: to the new main view when a setting rebuilt the content.
    const KeyboardHome::Scope focusBack;

    {
        // The dialog lives in its own block, so it is destroyed before full screen is restored and
        // before options is freed.
        OptionsDialogWindow dialog (*options, optionsTitle.ToString(), GetChannelColour (0), centreAround);
        dialog.runModalLoop();
    }

    // Every change of a setting rebuilt the content: reach the window afresh.
    if (leftFullScreen && MainAppWindow::Instance != nullptr)
        MainAppWindow::Instance->setFullScreen (true);

    options.reset();
}

void MainContentComponent::OpenMidiLogLater()
{
    // Runs the MIDI log command on the current content and returns at once; the command is
    // performed later on the message thread.
    if (auto* window = MainAppWindow::Instance)
        if (auto* content = window->GetMainContent())
            content->invokeDirectly (midiLogCommand, true);
}

void MainContentComponent::LearnCommandFromMidiLog (MidiCommands::CommandListener* listener)
{
    if (auto* window = MainAppWindow::Instance)
    {
        // A null log window, or one that is not a MIDI log window, leaves the target unset, but
        // the log is still opened.
        SetMidiLogLearnTarget (window->GetMidiLogWindow(), listener);
        OpenMidiLogLater();
    }
}

void MainContentComponent::LearnControlChangeFromMidiLog (MidiCommands::ControlChangeListener* listener)
{
    if (auto* window = MainAppWindow::Instance)
    {
        SetMidiLogLearnTarget (window->GetMidiLogWindow(), listener);
        OpenMidiLogLater();
    }
}

void MainContentComponent::LearnToggleFromMidiLog (MidiCommands::ToggleListener* listener)
{
    if (auto* window = MainAppWindow::Instance)
    {
        SetMidiLogLearnTarget (window->GetMidiLogWindow(), listener);
        OpenMidiLogLater();
    }
}

void PlayingContentComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Only command ID 1 is described, with the playing entry's name; other IDs are left untouched.
    if (commandID == 1)
        result.setInfo (playingName.ToString(), playingName.ToString(), {}, 0);
}
} // namespace Work
