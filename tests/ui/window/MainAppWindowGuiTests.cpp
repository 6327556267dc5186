/*
 * Tests the main window the program shows: how it builds its content, swaps menu bars, rebuilds on
 * a setting change, keeps its size limits and its saved state, and reacts to the options, log,
 * learn and audio-device paths. The fixture creates the folder first, because members are built in
 * declaration order and the settings are made from it. The test reads what the window reports
 * through the scripted dialogs. ModalDialogCloser runs on a timer inside each command's modal
 * loop, so it has to exist before the command is invoked. RunBlocks closes the real device and
 * then drives the audio callback by hand; RecordMainLoop builds on it.
 */
#include "core/NowMs.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/audio/AudioDevice.h"
#include "engine/looper/LooperGuiSide.h"
#include "engine/looper/TornavelLooper.h"
#include "engine/loops/Part.h"
#include "midi/gui/MidiLearnComponent.h"
#include "midi/gui/MidiLogWindow.h"
#include "support/ScriptedDialogs.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/main/MainComponent.h"
#include "ui/settings/MainSettings.h"
#include "ui/settings/OptionsComponent.h"
#include "ui/widgets/EffectButton.h"
#include "ui/window/AboutBoxComponent.h"
#include "ui/window/MainAppWindow.h"
#include "ui/window/MainContentComponent.h"
#include "ui/window/QuitSaver.h"
#include "ui/window/WindowStart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Work
{
namespace
{
// Yields the model only when the window's menu bar is a juce::MenuBarComponent, and null
// otherwise, so tests can tell which content currently supplies the menus.
juce::MenuBarModel* ModelOf (MainAppWindow& window)
{
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
    return bar != nullptr ? bar->getModel() : nullptr;
}

/**
    Closes every modal dialog that a command opens, as the user would with Escape,
    and remembers what it saw. onOpen runs once per dialog while it is up; the
    dialog closes at the next tick after it, so what onOpen posted is delivered
    while the dialog is still open.
*/
class ModalDialogCloser : private juce::Timer
{
public:
    // One record per dialog, taken on the first tick that sees it, because the dialog and its
    // content are gone by the time the test checks.
    struct Seen
    {
        juce::String title;
        bool resizable = false;
        // A type_info object has static storage, so this pointer stays valid after the content is
        // deleted and can be compared with typeid of an expected class.
        const std::type_info* content = nullptr; ///< the content's type, taken while it lived
        juce::Rectangle<int> contentBounds;
    };

    // The 10 ms timer starts here. The checks that follow an invoked command expect every dialog
    // to have been seen and closed by the time the invoke returns.
    explicit ModalDialogCloser (std::function<void (juce::DialogWindow&)> whileOpen = {}) :
        onOpen (std::move (whileOpen))
    {
        startTimer (10);
    }

    ~ModalDialogCloser() override { stopTimer(); }

    std::vector<Seen> dialogs;

private:
    // Each tick is in one of three states. No dialog means nothing is open. A dialog not seen
    // before is recorded and handed to onOpen, then left open. The dialog already recorded gets
    // Escape. A dialog that appears at one tick therefore closes about 10 ms later.
    void timerCallback() override
    {
        // A modal component that is not a DialogWindow, such as a popup menu, is treated as no
        // dialog and is never escaped.
        auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());

        if (dialog == nullptr)
        {
            // Forgetting the last dialog matters: a later dialog could be allocated at the same
            // address and would otherwise be escaped without being recorded.
            current = nullptr;
            return;
        }

        if (dialog != current)
        {
            current = dialog;
            auto* content = dialog->getContentComponent();
            dialogs.push_back ({ dialog->getName(), dialog->isResizable(),
                                 content != nullptr ? &typeid (*content) : nullptr,
                                 content != nullptr ? content->getBounds() : juce::Rectangle<int>() });

            if (onOpen)
                onOpen (*dialog);

            // Returning here leaves one tick between onOpen and Escape, so messages that onOpen
            // posted are delivered while the dialog is still up.
            return;
        }

        // The call goes through the Component base, and virtual dispatch still reaches the
        // dialog's own key handling.
        static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    std::function<void (juce::DialogWindow&)> onOpen;
    // This pointer is only compared, never dereferenced, so it is harmless once the dialog has
    // been deleted.
    juce::DialogWindow* current = nullptr;
};

class MainAppWindowTest : public ::testing::Test
{
protected:
    // The temporary folder and everything the settings wrote into it are removed when each test
    // ends.
    ~MainAppWindowTest() override { folder.deleteRecursively(); }

    /** Blocks of 256 samples with both inputs at level, run by hand: the window's
        device is closed first so that no other audio thread runs the looper. */
    static void RunBlocks (MainAppWindow& window, int blocks, float level)
    {
        // Closing the device first means this thread is the only one calling the looper during the
        // hand-run blocks.
        window.GetMainAudio().GetAudioDevice().Close();
        // Both input pointers share one buffer, so both inputs see the same constant level.
        std::vector<float> in ((size_t) 256, level), out0 ((size_t) 256), out1 ((size_t) 256);

        for (int b = 0; b < blocks; ++b)
        {
            const float* ins[] = { in.data(), in.data() };
            float* outs[] = { out0.data(), out1.data() };
            AudioTimeInfo info;
            info.blockTimeMs = NowMs();
            // At 48 kHz a 256-sample block is about 5.3 ms, so the 40 blocks in RecordMainLoop
            // cover about 213 ms of audio.
            info.sampleRate = 48000.0f;
            const ScopedAudioCallbackThread audioThread;
            window.GetMainAudio().AudioCallback (ins, outs, 256, &info);
        }
    }

    /** A main loop recorded from input 1 into the current part. */
    static void RecordMainLoop (MainAppWindow& window)
    {
        auto* looper = window.GetMainAudio().GetLooper();

        // Two punches on the same input, each followed by 40 blocks at level 0.5, so audio flows
        // after each one. The caller then expects the current part to hold a main loop.
        for (int punch = 0; punch < 2; ++punch)
        {
            {
                const ScopedAudioCallbackThread audioThread;
                looper->PostPunchInOut (0, 1, 0, (uint32_t) NowMs(), 0);
            }
            RunBlocks (window, 40, 0.5f);
        }
    }

    static MidiLogComponent& LogOf (MainAppWindow& window)
    {
        // The reference dynamic_cast throws std::bad_cast if the log window is of another class.
        return dynamic_cast<MidiLogWindow&> (*window.GetMidiLogWindow()).GetLogComponent();
    }

    juce::File folder = GuiTest::MakeTempFolder ("tornavel-window");
    Testing::ScriptedDialogs dialogs;
    // The settings take the folder, which is already built because it is declared above.
    MainSettings settings { folder };
    MidiInputCallbackManager midiInputs { 1 };
};

TEST (MainAppWindowPoolTest, PoolSizeFollowsThePhysicalMemory)
{
    struct Case
    {
        int physical, pool;
    };
    // The expected sizes follow a third of the physical memory, truncated, capped at 1536, with
    // 1024 when the size is 0. For example 2048 / 3 = 682.67, giving 682; 3072 gives 1024; 8192
    // and 64000 hit the cap.
    for (auto c :
         { Case { 8192, 1536 }, Case { 3072, 1024 }, Case { 2048, 682 }, Case { 0, 1024 }, Case { 64000, 1536 } })
        EXPECT_EQ (MainAppWindow::GetMemoryPoolMegabytes (c.physical), c.pool) << c.physical;
}

TEST (MainAppWindowPoolTest, FallbackTriesStepsOf128DownTo256AndNoFurther)
{
    juce::Array<int> tried;
    // Builds a reserve function that records every size tried and succeeds only at or below limit.
    // limit is captured by value because the returned lambda outlives this call.
    auto failBelow = [&] (int limit)
    {
        return [&tried, limit] (int megabytes)
        {
            tried.add (megabytes);
            return megabytes <= limit;
        };
    };

    // Starting from 0 the first try is 1024, then steps of 128 down to 256: seven tries, the last
    // of which succeeds.
    EXPECT_EQ (MainAppWindow::ReservePoolWithFallback (0, failBelow (256)), 256);
    EXPECT_EQ (tried, juce::Array<int> ({ 1024, 896, 768, 640, 512, 384, 256 }));

    tried.clear();
    // When every size fails, the fallback stops at 256 after the same seven tries and reports 0.
    EXPECT_EQ (MainAppWindow::ReservePoolWithFallback (0, failBelow (128)), 0);
    EXPECT_EQ (tried.getLast(), 256);
    EXPECT_EQ (tried.size(), 7);

    tried.clear();
    // A first size that fits is taken at once, with a single try.
    EXPECT_EQ (MainAppWindow::ReservePoolWithFallback (682, failBelow (700)), 682);
    EXPECT_EQ (tried.size(), 1);
}

TEST_F (MainAppWindowTest, BuildsItsContentSwapsMenusRebuildsAndShutsDownCleanly)
{
    auto window = std::make_unique<MainAppWindow> (settings, &midiInputs);
    // Instance points at the live window while it exists and is null again after it is destroyed
    // (checked below).
    ASSERT_EQ (MainAppWindow::Instance, window.get());
    ASSERT_TRUE (window->IsComplete());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), GetApplicationNameText());
    EXPECT_GE (window->getWidth(), 800);
    EXPECT_GE (window->getHeight(), 600);

    auto* host = &window->GetMainAudio();
    ASSERT_NE (host->GetLooper(), nullptr);
    EXPECT_EQ (host->GetLooper()->GetInputCount(), 2);
    EXPECT_EQ (host->GetLooper()->GetLoopChannelCount(), 8);
    ASSERT_NE (window->GetLooperGuiSide(), nullptr);

    // Without a sound card no device opens: one box, and the program runs on. The
    // opening follows the server check, a tick after the start on a loaded machine.
    GuiTest::WaitForTheDevice (*window);
    const bool deviceOpen = host->GetAudioDevice().GetDeviceManager().getCurrentAudioDevice() != nullptr;
    // Whether a device opens depends on the machine, so the test expects one box exactly when none
    // opened.
    EXPECT_EQ (dialogs.messages.size(), deviceOpen ? 0 : 1);
    EXPECT_NE (dynamic_cast<MainComponent*> (window->GetMainContent()->GetMainView()), nullptr);

    auto* content = window->GetMainContent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (window->getContentComponent(), content);
    EXPECT_EQ (ModelOf (*window), content);
    EXPECT_EQ (content->getMenuBarNames().size(), 2);
    EXPECT_EQ (content->GetMainView()->getBounds(), content->getLocalBounds());

    auto* commands = window->GetCommandManager();
    // Command IDs 1 to 6 must all be registered with the command manager.
    for (int id = 1; id <= 6; ++id)
        EXPECT_NE (commands->getCommandForID (id), nullptr) << id;

    // The main menus hold the commands in their order.
    auto midiMenu = content->getMenuForIndex (0, {});
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (midiMenu); it.next();)
        ids.add (it.getItem().isSeparator ? 0 : it.getItem().itemID);
    EXPECT_EQ (ids, juce::Array<int> ({ 2, 0, 4, 5, 0, 3 }));

    window->UsePlayingMenuBar();
    EXPECT_EQ (ModelOf (*window), window->GetPlayingContent());
    // The playing content offers a menu bar with a single empty name.
    EXPECT_EQ (window->GetPlayingContent()->getMenuBarNames(), juce::StringArray (juce::String()));
    window->UseMainMenuBar();
    EXPECT_EQ (ModelOf (*window), content);

    // A setting changed while the options dialog is open rebuilds everything but the window.
    settings.SetOptionsDialogOpen (true);
    auto* latency = settings.GetChoiceItem (MainSettings::latencyCompensation);
    // The fifth choice maps to 4 ms, as the check on latencyCompensationMs below confirms.
    latency->GetValue() = latency->GetChoices()[4];
    // The change is delivered through the message loop, so the rebuild happens only once messages
    // are dispatched.
    GuiTest::DispatchMessages();
    settings.SetOptionsDialogOpen (false);

    EXPECT_NE (window->GetMainContent(), nullptr);
    EXPECT_EQ (window->getContentComponent(), window->GetMainContent());
    // host was taken before the rebuild and is still dereferenced, so the main audio object must
    // survive the rebuild.
    EXPECT_NE (host->GetLooper(), nullptr);
    EXPECT_EQ (settings.GetEngineSettings().latencyCompensationMs.load(), 4);

    window.reset();
    EXPECT_EQ (MainAppWindow::Instance, nullptr);
    // The window state is written into the user settings when the window is destroyed.
    EXPECT_TRUE (settings.GetUserSettings()->containsKey (MainAppWindow::GetWindowStateKey()));
}

TEST_F (MainAppWindowTest, TheWindowCannotBeMadeSmallerThan800By600)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    ASSERT_TRUE (window.IsComplete());

    // By the corner resizer or a window manager, which keep to the limits ...
    window.setBoundsConstrained ({ 10, 10, 300, 200 });
    EXPECT_EQ (window.getBounds().getWidth(), 800);
    EXPECT_EQ (window.getBounds().getHeight(), 600);

    // ... and from outside, which the window undoes in either direction.
    for (auto size : { juce::Point<int> (300, 200), juce::Point<int> (799, 900), juce::Point<int> (1000, 599) })
    {
        window.setSize (size.x, size.y);
        EXPECT_EQ (window.getWidth(), juce::jmax (size.x, 800)) << size.toString();
        EXPECT_EQ (window.getHeight(), juce::jmax (size.y, 600)) << size.toString();
    }

    window.setSize (1000, 700);
    EXPECT_EQ (window.getBounds().getWidth(), 1000);
    EXPECT_EQ (window.getBounds().getHeight(), 700);
}

TEST_F (MainAppWindowTest, WindowStateSavedAtShutdownIsRestoredAtTheNextStart)
{
    juce::Rectangle<int> bounds;
    {
        MainAppWindow window (settings, &midiInputs);
        GuiTest::WaitForTheDevice (window);
        window.setBounds (40, 50, 900, 700);
        bounds = window.getBounds();
    }

    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    EXPECT_EQ (window.getBounds(), bounds);
}

TEST_F (MainAppWindowTest, OptionsAreRefusedWhileThePartHoldsLoopsAndQuitAsksFirst)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    RecordMainLoop (window);
    ASSERT_NE (window.GetMainAudio().GetLooper()->GetCurrentPart().GetMainLoop(), nullptr);
    // The box about a missing device is cleared, so only messages from the commands below are
    // counted.
    dialogs.messages.clear();

    // With a main loop the options give a notice and no dialog.
    ModalDialogCloser closer;
    window.GetMainContent()->invokeDirectly (MainContentComponent::optionsCommand, false);
    EXPECT_EQ (dialogs.messages.size(), 1);
    EXPECT_TRUE (closer.dialogs.empty());
    EXPECT_FALSE (settings.IsOptionsDialogOpen());
    dialogs.messages.clear();

    // A cancelled or refused quit leaves everything as it was.
    dialogs.answers = { Dialogs::no };
    window.closeButtonPressed();
    window.closeButtonPressed(); // no answer left: cancel
    // The first question is answered no. The second finds no scripted answer, which counts as
    // cancel.
    EXPECT_EQ (dialogs.questions.size(), 2);
    EXPECT_EQ (dialogs.questions[0], GetQuitQuestionText());
    EXPECT_TRUE (window.isVisible());
    EXPECT_NE (window.GetMainContent(), nullptr);

    // Command 5 reaches the dispatch manager's import (which asks first).
    window.GetMainContent()->invokeDirectly (MainContentComponent::importAssociationsCommand, false);
    // The import's question is the third one, and with no answer left no file chooser follows.
    EXPECT_EQ (dialogs.questions.size(), 3);
    EXPECT_EQ (dialogs.chooserTitles.size(), 0);
}

TEST_F (MainAppWindowTest, OptionsOpenFromFullScreenWithTheLogHiddenAndSurviveARebuild)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    window.ShowMidiLogWindow();
    window.setFullScreen (true);
    ASSERT_TRUE (window.isFullScreen());
    // SafePointer becomes null once its component is deleted, which shows whether the content was
    // rebuilt.
    juce::Component::SafePointer<MainContentComponent> contentBefore (window.GetMainContent());

    bool fullScreenWhileOpen = true, logShownWhileOpen = true, flagWhileOpen = false;
    // Runs while the options dialog is up, checking the full-screen, log and flag states at that
    // moment, then changing a setting under the open dialog.
    ModalDialogCloser closer (
        [&] (juce::DialogWindow&)
        {
            fullScreenWhileOpen = window.isFullScreen();
            logShownWhileOpen = window.GetMidiLogWindow()->isVisible();
            flagWhileOpen = settings.IsOptionsDialogOpen();

            // A change of a setting rebuilds the content under the open dialog.
            auto* latency = settings.GetChoiceItem (MainSettings::latencyCompensation);
            // The fourth choice maps to 3 ms, as checked after the dialog closes.
            latency->GetValue() = latency->GetChoices()[3];
        });
    window.GetMainContent()->invokeDirectly (MainContentComponent::optionsCommand, false);

    ASSERT_EQ (closer.dialogs.size(), 1u);
    EXPECT_EQ (closer.dialogs[0].content, &typeid (OptionsComponent));
    EXPECT_TRUE (closer.dialogs[0].resizable);
    EXPECT_FALSE (fullScreenWhileOpen);
    EXPECT_FALSE (logShownWhileOpen);
    EXPECT_TRUE (flagWhileOpen);

    EXPECT_TRUE (window.isFullScreen());
    EXPECT_FALSE (settings.IsOptionsDialogOpen());
    EXPECT_EQ (contentBefore.getComponent(), nullptr); // rebuilt while the dialog was open
    EXPECT_NE (window.GetMainContent(), nullptr);
    EXPECT_EQ (settings.GetEngineSettings().latencyCompensationMs.load(), 3);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (MainAppWindowTest, OptionsTellTheLooperThatTheMidiClockSyncIsOff)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    ModalDialogCloser closer;
    window.GetMainContent()->invokeDirectly (MainContentComponent::optionsCommand, false);
    ASSERT_EQ (closer.dialogs.size(), 1u);

    auto* looper = window.GetMainAudio().GetLooper();
    // Drains every pending notification, so the single block below yields only what the looper
    // posts after the options were closed.
    while (looper->GetNextNotification() != nullptr)
    {
    }
    RunBlocks (window, 1, 0.0f);

    std::vector<int> codes;
    while (auto* n = looper->GetNextNotification())
        codes.push_back (n->code);
    // Exactly one notification is expected: the change of MIDI clock sync.
    EXPECT_EQ (codes, std::vector<int> { TornavelLooper::NotifyMidiClockSyncChanged });
}

TEST_F (MainAppWindowTest, LearnTableAndAboutBoxAreFixedSizeDialogsThatEscapeCloses)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);

    struct Case
    {
        int command;
        const std::type_info& content;
        juce::Point<int> size;
    };
    const Case cases[] = {
        { MainContentComponent::midiLearnTableCommand, typeid (MidiLearnComponent), { 800, 600 } },
        { MainContentComponent::aboutCommand, typeid (AboutBoxComponent), { 600, 600 } },
    };

    for (const auto& c : cases)
    {
        ModalDialogCloser closer;
        window.GetMainContent()->invokeDirectly (c.command, false);

        ASSERT_EQ (closer.dialogs.size(), 1u) << c.command;
        EXPECT_EQ (closer.dialogs[0].content, &c.content) << c.command;
        const auto bounds = closer.dialogs[0].contentBounds;
        // The content's own bounds are compared, not the dialog's, so the frame and title bar are
        // left out of the 800 × 600 and 600 × 600 sizes.
        EXPECT_EQ (juce::Point<int> (bounds.getWidth(), bounds.getHeight()), c.size) << c.command;
        EXPECT_FALSE (closer.dialogs[0].resizable) << c.command;
        EXPECT_TRUE (closer.dialogs[0].title.isNotEmpty()) << c.command;
        // Zero modal components afterwards shows that Escape from the closer closed each dialog.
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << c.command;
    }
}

TEST_F (MainAppWindowTest, TheLogCommandAndTheLearnEntriesShowTheLogAfterTheMenu)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    auto* logWindow = window.GetMidiLogWindow();
    ASSERT_NE (logWindow, nullptr);
    EXPECT_FALSE (logWindow->isVisible());

    window.GetMainContent()->invokeDirectly (MainContentComponent::midiLogCommand, false);
    // The log command shows the log at once, unlike the learn entries below.
    EXPECT_TRUE (logWindow->isVisible());
    window.HideMidiLogWindow();

    auto* manager = window.GetMidiGuiManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_FALSE (manager->GetCommandListeners().isEmpty());
    ASSERT_FALSE (manager->GetControlChangeListeners().isEmpty());
    ASSERT_FALSE (manager->GetToggleListeners().isEmpty());

    struct Case
    {
        MidiCommands::MidiGuiListener* target;
        std::function<void()> learn;
    };
    // The last listener of each kind stands in for its whole group.
    auto* command = manager->GetCommandListeners().getLast();
    auto* controlChange = manager->GetControlChangeListeners().getLast();
    auto* toggle = manager->GetToggleListeners().getLast();
    const Case cases[] = {
        { command, [&] { MainContentComponent::LearnCommandFromMidiLog (command); } },
        { controlChange, [&] { MainContentComponent::LearnControlChangeFromMidiLog (controlChange); } },
        { toggle, [&] { MainContentComponent::LearnToggleFromMidiLog (toggle); } },
    };

    for (const auto& c : cases)
    {
        const auto name = c.target->GetDisplayName();
        c.learn();
        EXPECT_FALSE (logWindow->isVisible()) << name; // the menu is still closing

        // The log takes the target over on a tick of its own 10 ms timer; a loaded
        // machine may hold that back, so wait for it within a generous bound.
        const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
        while (!LogOf (window).IsLearning() && juce::Time::getMillisecondCounter() < giveUp)
            GuiTest::DispatchMessages (10);

        EXPECT_TRUE (logWindow->isVisible()) << name;
        EXPECT_TRUE (LogOf (window).IsLearning()) << name;
        EXPECT_TRUE (LogOf (window).GetStatusText().contains (name)) << name;

        window.HideMidiLogWindow();
        // Hiding the log also ends learning, so each case starts from a log that is not learning.
        EXPECT_FALSE (LogOf (window).IsLearning()) << name;
    }
}

// Writes the tag as a child element, serialises the tree and parses it back. The result is true
// only when the first child returns with exactly the same tag name, so a name that is dropped or
// altered on the way fails.
bool SurvivesAsXmlTag (const juce::String& tag)
{
    juce::XmlElement root ("root");
    root.createNewChildElement (tag)->setAttribute ("v", "1");
    const auto reparsed = juce::parseXML (root.toString());
    return reparsed != nullptr && reparsed->getFirstChildElement() != nullptr &&
           reparsed->getFirstChildElement()->getTagName() == tag;
}

TEST_F (MainAppWindowTest, EveryWidgetsStoredNameIsAValidTagOfItsOwn)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    auto* manager = window.GetMidiGuiManager();
    ASSERT_NE (manager, nullptr);

    std::vector<const MidiCommands::MidiGuiListener*> listeners;
    listeners.insert (listeners.end(), manager->GetCommandListeners().begin(), manager->GetCommandListeners().end());
    listeners.insert (listeners.end(), manager->GetControlChangeListeners().begin(),
                      manager->GetControlChangeListeners().end());
    listeners.insert (listeners.end(), manager->GetToggleListeners().begin(), manager->GetToggleListeners().end());

    // The transport bar, eight loop strips, two input strips and the bus strip.
    EXPECT_GE (listeners.size(), 8u * 5u);

    // Widgets share a stored entry only when they share the display name.
    std::map<juce::String, juce::String> displayNameOfTag;

    for (auto* listener : listeners)
    {
        const auto& tag = listener->GetSerializationName();
        EXPECT_TRUE (SurvivesAsXmlTag (tag)) << listener->GetDisplayName();
        // emplace keeps the first entry for a tag. A repeated tag is therefore compared with the
        // display name of the first widget that used it, so two widgets may share a tag only if
        // they share a display name.
        const auto [entry, added] = displayNameOfTag.emplace (tag, listener->GetDisplayName());
        EXPECT_EQ (entry->second, listener->GetDisplayName()) << tag;
    }
}

/** Sets an environment variable for its lifetime, then restores it. */
class ScopedVariable
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do. The old value is copied because a later setenv may overwrite the string that getenv
    // returned.
    ScopedVariable (const char* nameToSet, const char* value) : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            saved = old;

        setenv (name, value, 1);
    }

    ~ScopedVariable()
    {
        // The previous value is restored if there was one; otherwise the variable is removed, so
        // it ends as it was.
        if (saved.has_value())
            setenv (name, saved->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

TEST_F (MainAppWindowTest, ADeviceThatCannotOpenIsReportedOverTheWindowWithWhatToDo)
{
    // No device opens on any machine: ALSA without a configuration knows no card, and
    // JACK is pointed at a server that does not exist.
    juce::TemporaryFile emptyAlsaConfiguration (".conf");
    ASSERT_TRUE (emptyAlsaConfiguration.getFile().create());
    // These variables are declared after the temporary file, so they are restored before the file
    // is deleted.
    const ScopedVariable alsa ("ALSA_CONFIG_PATH", emptyAlsaConfiguration.getFile().getFullPathName().toRawUTF8());
    const ScopedVariable jack ("JACK_DEFAULT_SERVER", "tornavel-no-such-server");
    const ScopedVariable jackNoStart ("JACK_NO_START_SERVER", "1");

    struct Case
    {
        const char* savedDevice; ///< the device state of the settings, or none
        const char* reason;      ///< what the box says before the advice
    };

    // A saved device that is gone (the audio server stopped), and no device at all.
    const Case cases[] = {
        { R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="gone" audioInputDeviceName="gone"/>)", "gone" },
        { nullptr, "No audio device was found." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        auto* stored = settings.GetUserSettings();
        // The saved device state is cleared first, so a state stored by the previous case does not
        // leak into this one.
        stored->removeValue (AudioDevice::GetDeviceStateKey());

        if (c.savedDevice != nullptr)
            stored->setValue (AudioDevice::GetDeviceStateKey(), juce::parseXML (c.savedDevice).get());

        dialogs.messages.clear();
        bool windowShown = false;
        // Records whether the window is visible at the moment the box is shown. It is reset below
        // because it captures a local that dies with the iteration.
        dialogs.whileShown = [&] { windowShown = MainAppWindow::Instance->isVisible(); };

        MainAppWindow window (settings, &midiInputs);
        GuiTest::WaitForTheDevice (window);

        // Without this the box's text would not be the one under test.
        ASSERT_EQ (window.GetMainAudio().GetAudioDevice().GetDeviceManager().getCurrentAudioDevice(), nullptr)
            << "a device opened without an ALSA configuration and without a JACK server";
        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_TRUE (dialogs.messages[0].contains (c.reason)) << dialogs.messages[0];
        EXPECT_TRUE (dialogs.messages[0].contains ("Start the audio server")) << dialogs.messages[0];
        EXPECT_TRUE (dialogs.messages[0].contains ("Options > Options... > Audio and MIDI")) << dialogs.messages[0];
        EXPECT_TRUE (windowShown);
        dialogs.whileShown = nullptr;
    }
}

TEST (AboutBoxTest, LogoIsTheTop88PercentOfTheImageCentredInTheBox)
{
    AboutBoxComponent about;
    EXPECT_EQ (about.getWidth(), 600);
    // The logo is centred horizontally: (600 − 293) / 2 = 153.5, truncated to 153. The link spans
    // 24 to 576, leaving 24 pixels on either side of 552.
    EXPECT_EQ (about.GetLogo().getBounds(), juce::Rectangle<int> (153, 50, 293, 372));
    EXPECT_EQ (about.GetLink().getBounds(), juce::Rectangle<int> (24, 560, 552, 20));

    auto snapshot = about.createComponentSnapshot (about.getLocalBounds());
    // Painting the whole box must produce an image.
    EXPECT_FALSE (snapshot.isNull());
}

TEST (EffectButtonTest, AnyPressShowsTheMessageAndChangesNothing)
{
    Testing::ScriptedDialogs dialogs;
    EffectButton button (0);
    button.setSize (60, 40);
    const auto label = button.GetLabel();
    EXPECT_FALSE (label.isEmpty());

    // A right-button press at the button's origin, with the button as both the event and the
    // originating component and a click count of 1.
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                         juce::ModifierKeys::rightButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &button,
                                         &button, juce::Time(), {}, juce::Time(), 1, false);
    button.mouseDown (event);
    EXPECT_EQ (dialogs.messages.size(), 1);
    // The press shows one message and leaves the label as it was.
    EXPECT_EQ (button.GetLabel(), label);
}
} // namespace
} // namespace Work
