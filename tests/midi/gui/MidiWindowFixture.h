#pragma once

#include "dialogs/Dialogs.h"
#include "dialogs/gui/ModalRunner.h"
#include "midi/MidiManagerFixture.h"
#include "midi/gui/MidiWindowColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Work::Testing
{
/**
    Starts the framework's GUI once for the whole test program. The program passes
    for a standalone application, so that the framework installs its X error
    handlers: without a window manager (Xvfb) its window queries raise X errors,
    which would otherwise end the program.
*/
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

inline ::testing::Environment* const juceGuiEnvironment = ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment);

/** Dialogs and menus of the MIDI windows run from a script; installs itself for its
    lifetime. A dialog runs onDialog with its content (nothing when unset, like a
    dialog closed at once); a menu records its items' texts and answers menuResult. */
class ScriptedModalRunner : public ModalRunner
{
public:
    ScriptedModalRunner() { ModalRunner::SetInstance (this); }
    ~ScriptedModalRunner() override { ModalRunner::SetInstance (nullptr); }

    void RunDialog (juce::Component& content, const juce::String& title, juce::Colour background,
                    juce::Component*) override
    {
        dialogTitles.add (title);
        dialogBackgrounds.push_back (background);

        if (onDialog)
            onDialog (content);
    }

    int ShowMenu (juce::PopupMenu& menu) override
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            menuItems.add (it.getItem().text);

        return menuResult;
    }

    std::function<void (juce::Component&)> onDialog;
    int menuResult = 0;
    juce::StringArray dialogTitles, menuItems;
    std::vector<juce::Colour> dialogBackgrounds;
};

/** Message boxes recorded, with an optional action while one is "open". */
class RecordingDialogs : public Dialogs
{
public:
    RecordingDialogs() : previous (Dialogs::GetInstance()) { Dialogs::SetInstance (this); }
    ~RecordingDialogs() override { Dialogs::SetInstance (previous); }

    void ShowMessage (const juce::String& title, const juce::String&) override
    {
        messages.add (title);

        if (whileShown)
            whileShown();
    }

    void CloseMessage (const juce::String&) override {}
    Answer AskYesNoCancel (const juce::String&) override { return cancel; }
    bool ChooseFileToSave (const juce::String&, const juce::File&, const juce::String&, juce::File&) override
    {
        return false;
    }
    bool ChooseFileToOpen (const juce::String&, const juce::File&, const juce::String&, juce::File&) override
    {
        return false;
    }

    std::function<void()> whileShown;
    juce::StringArray messages;

private:
    Dialogs* previous;
};

inline const MidiWindowColours testColours { juce::Colour (0xFF1A0001), juce::Colour (0xFF3050A0),
                                             juce::Colour (0xFF206040) };
} // namespace Work::Testing
