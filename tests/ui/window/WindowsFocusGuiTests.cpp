// The keyboard after a window of the program closes: the real windows on the
// display, closed as a user closes them.

#include "dialogs/gui/JuceDialogs.h"
#include "midi/gui/AddMidiFilterComponent.h"
#include "midi/gui/MidiFilterComponent.h"
#include "midi/gui/MidiLogWindow.h"
#include "support/ScriptedDialogs.h"
#include "ui/DesktopWindowSupport.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/settings/MainSettings.h"
#include "ui/window/MainAppWindow.h"
#include "ui/window/MainContentComponent.h"
#include "ui/window/WindowStart.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Work
{
namespace
{
/** Steps that run from the message loop, also inside modal loops: each runs once its
    condition holds, after the one before it. A condition that does not come within
    the bound ends the steps and every modal loop, so that the test goes on to fail;
    so does a modal loop still running that long after the last step. */
class Steps : private juce::Timer
{
public:
    struct Step
    {
        std::function<bool()> when;
        std::function<void()> action;
    };

    static constexpr int boundMs = 5000;

    explicit Steps (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun)) { startTimer (10); }
    ~Steps() override { stopTimer(); }

    bool Done() const { return next == steps.size(); }
    bool GaveUp() const { return gaveUp; }
    size_t Next() const { return next; }

private:
    void timerCallback() override
    {
        if (gaveUp)
            return;

        if (Done())
        {
            if (juce::Component::getCurrentlyModalComponent() != nullptr && BoundPassed())
                GiveUp();

            return;
        }

        if (!steps[next].when())
        {
            if (BoundPassed())
                GiveUp();

            return;
        }

        // The action may run a modal loop of its own, which calls this timer again.
        auto action = steps[next++].action;
        stepStartMs = juce::Time::getMillisecondCounter();
        action();
    }

    bool BoundPassed() const { return juce::Time::getMillisecondCounter() - stepStartMs > (juce::uint32) boundMs; }

    void GiveUp()
    {
        gaveUp = true;
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    }

    std::vector<Step> steps;
    size_t next = 0;
    bool gaveUp = false;
    juce::uint32 stepStartMs = juce::Time::getMillisecondCounter();
};

juce::Component* Focused() { return juce::Component::getCurrentlyFocusedComponent(); }

/** The key as the window system delivers it: to the focused component of the focused window. */
void PressKey (int keyCode)
{
    if (auto* focused = Focused())
        if (auto* peer = focused->getPeer())
            peer->handleKeyPress (juce::KeyPress (keyCode));
}

/** What the close button of the window's frame (or the window manager's) does. */
void CloseFocusedWindow()
{
    if (auto* focused = Focused())
        focused->getTopLevelComponent()->userTriedToCloseWindow();
}

void ClickAlertButton()
{
    if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                return button->triggerClick();
}

template <typename Content>
bool ModalShowsWithFocus()
{
    auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    return dialog != nullptr && dynamic_cast<Content*> (dialog->getContentComponent()) != nullptr &&
           dialog->hasKeyboardFocus (true) && dialog->getPeer() != nullptr && dialog->getPeer()->isFocused();
}

class WindowsFocusTest : public ::testing::Test
{
protected:
    WindowsFocusTest()
    {
        // The scripted dialogs take what the window says while it is built (no audio
        // device here); the tests then use the framework's boxes.
        window = std::make_unique<MainAppWindow> (settings, &midiInputs);
        GuiTest::WaitForTheDevice (*window);
        Dialogs::SetInstance (&frameworkDialogs);
    }

    ~WindowsFocusTest() override
    {
        Dialogs::SetInstance (&scriptedDialogs);
        window.reset();
        folder.deleteRecursively();
    }

    juce::Component& View() { return *window->GetMainContent()->GetMainView(); }

    /** The main view has the keyboard, and its window has it from the window system. */
    bool MainViewFocused()
    {
        return View().hasKeyboardFocus (false) && window->getPeer() != nullptr && window->getPeer()->isFocused();
    }

    bool AnotherWindowFocused()
    {
        auto* focused = Focused();
        return focused != nullptr && focused->getTopLevelComponent() != window.get() && focused->getPeer() != nullptr &&
               focused->getPeer()->isFocused();
    }

    void FocusMainView()
    {
        View().grabKeyboardFocus();
        ASSERT_TRUE (GuiTest::DispatchMessagesUntil ([this] { return MainViewFocused(); }));
    }

    void RunCommand (int commandID) { window->GetMainContent()->invokeDirectly (commandID, false); }

    juce::File folder = GuiTest::MakeTempFolder ("tornavel-windows-focus");
    Testing::ScriptedDialogs scriptedDialogs;
    JuceDialogs frameworkDialogs;
    MainSettings settings { folder };
    MidiInputCallbackManager midiInputs { 1 };
    std::unique_ptr<MainAppWindow> window;
};

TEST_F (WindowsFocusTest, TheMainViewGetsTheKeyboardBackWhenAnyWindowOrAlertCloses)
{
    ASSERT_TRUE (window->IsComplete());

    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
        // When the close can come: by default once another window has the keyboard.
        std::function<bool()> ready = {};
    };

    const auto escape = [] { PressKey (juce::KeyPress::escapeKey); };
    const auto showLog = [this] { window->ShowMidiLogWindow(); };
    const auto options = [this] { RunCommand (MainContentComponent::optionsCommand); };
    const auto learnTable = [this] { RunCommand (MainContentComponent::midiLearnTableCommand); };
    const auto about = [this] { RunCommand (MainContentComponent::aboutCommand); };
    const auto message = [] { Dialogs::Message ("A message"); };
    const auto question = [] { Dialogs::Ask ("A question?"); };
    const auto lastFile = folder.getChildFile ("last.midimap");
    ASSERT_TRUE (lastFile.create().wasOk());
    const auto chooseFile = [lastFile] (bool expected)
    {
        return [lastFile, expected]
        {
            juce::File chosen;
            EXPECT_EQ (Dialogs::GetInstance()->ChooseFileToOpen ("Import", lastFile, "*.midimap", chosen), expected);
            EXPECT_EQ (chosen, expected ? lastFile : juce::File());
        };
    };
    const auto enter = [] { PressKey (juce::KeyPress::returnKey); };
    // Enter takes the file named in the chooser's box once the box has the keyboard.
    const auto boxFocused = [this] { return AnotherWindowFocused() && dynamic_cast<juce::TextEditor*> (Focused()); };

    const Case cases[] = {
        { "MIDI log, Escape", showLog, escape },
        { "MIDI log, close button", showLog, CloseFocusedWindow },
        { "options, Escape", options, escape },
        { "options, close button", options, CloseFocusedWindow },
        { "learn table, Escape", learnTable, escape },
        { "learn table, close button", learnTable, CloseFocusedWindow },
        { "about box, Escape", about, escape },
        { "alert, OK", message, ClickAlertButton },
        { "alert, Escape", message, escape },
        { "question, a button", question, ClickAlertButton },
        { "question, Escape", question, escape },
        { "file chooser, Enter on the last file", chooseFile (true), enter, boxFocused },
        { "file chooser, Escape", chooseFile (false), escape },
        { "file chooser, close button", chooseFile (false), CloseFocusedWindow },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FocusMainView();
        Steps steps ({ { c.ready ? c.ready : [this] { return AnotherWindowFocused(); }, c.close } });
        c.open();
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return steps.Done() && MainViewFocused(); }));
        EXPECT_TRUE (steps.Done()) << "the window did not take the keyboard";
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST_F (WindowsFocusTest, TheIgnoreListDialogsGiveTheKeyboardBackToTheWindowThatOpenedThem)
{
    ASSERT_TRUE (window->IsComplete());
    auto* log = dynamic_cast<MidiLogWindow*> (window->GetMidiLogWindow());
    ASSERT_NE (log, nullptr);
    FocusMainView();

    const auto logFocused = [log]
    {
        return juce::Component::getCurrentlyModalComponent() == nullptr && log->hasKeyboardFocus (true) &&
               log->getPeer() != nullptr && log->getPeer()->isFocused();
    };
    const auto escape = [] { PressKey (juce::KeyPress::escapeKey); };

    // The log opens the filter editor, which opens the add dialog; each closes in turn.
    Steps steps ({
        { logFocused, [log] { log->GetLogComponent().GetFilterButton().triggerClick(); } },
        { ModalShowsWithFocus<MidiFilterComponent>,
          []
          {
              auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
              dynamic_cast<MidiFilterComponent*> (dialog->getContentComponent())->GetAddButton().triggerClick();
          } },
        { ModalShowsWithFocus<AddMidiFilterComponent>, escape },
        { ModalShowsWithFocus<MidiFilterComponent>, CloseFocusedWindow },
        { logFocused, escape },
    });

    window->ShowMidiLogWindow();
    EXPECT_TRUE (
        GuiTest::DispatchMessagesUntil ([&] { return (steps.Done() || steps.GaveUp()) && MainViewFocused(); }));
    EXPECT_TRUE (steps.Done()) << "waited in vain before step " << steps.Next();
    EXPECT_FALSE (log->isVisible());
}
} // namespace
} // namespace Work
