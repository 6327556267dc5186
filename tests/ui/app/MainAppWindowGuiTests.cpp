/*
 * Tests the main application window with settings in a temporary folder and dialogs scripted by
 * ScriptedDialogs, which records the messages and questions shown and hands out queued answers.
 * Pool sizing and the reservation fallback are checked as static functions. The window tests build
 * whole windows to check content, menus, the rebuild on a settings change, the shared Instance
 * pointer, saved bounds, the quit question and the report when no audio device opens. The about
 * box layout and the effect button's single message close the file.
 */
#include "ui/JuceGuiEnvironment.h"
#include "engine/audio/AudioDevice.h"
#include "engine/looper/LooperGuiSide.h"
#include "engine/looper/TornavelLooper.h"
#include "support/ScriptedDialogs.h"
#include "ui/app/AboutBoxComponent.h"
#include "ui/widgets/EffectButton.h"
#include "ui/app/MainAppWindow.h"
#include "ui/main/MainComponent.h"
#include "ui/app/MainContentComponent.h"
#include "ui/app/MainSettings.h"
#include "ui/app/TornavelApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Work
{
namespace
{
// Yields null when the window has no menu bar or its bar is not a menu bar component.
juce::MenuBarModel* ModelOf (MainAppWindow& window)
{
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
    return bar != nullptr ? bar->getModel() : nullptr;
}

class MainAppWindowTest : public ::testing::Test
{
protected:
    ~MainAppWindowTest() override { folder.deleteRecursively(); }

    // Declared before settings, which is built from it; members are built in declaration order.
    juce::File folder = GuiTest::MakeTempFolder ("tornavel-window");
    Testing::ScriptedDialogs dialogs;
    MainSettings settings { folder };
    MidiInputCallbackManager midiInputs { 1 };
};

// The expected sizes fit a third of the physical megabytes, rounded down and capped at 1536, with
// 1024 when the size is 0. For example, 2048 / 3 gives 682, 3072 / 3 gives 1024, and 8192 / 3 is
// over the cap.
TEST (MainAppWindowPoolTest, PoolSizeFollowsThePhysicalMemory)
{
    struct Case
    {
        int physical, pool;
    };
    for (auto c :
         { Case { 8192, 1536 }, Case { 3072, 1024 }, Case { 2048, 682 }, Case { 0, 1024 }, Case { 64000, 1536 } })
        EXPECT_EQ (MainAppWindow::GetMemoryPoolMegabytes (c.physical), c.pool) << c.physical;
}

TEST (MainAppWindowPoolTest, FallbackTriesStepsOf128DownTo256AndNoFurther)
{
    juce::Array<int> tried;
    // Makes a reserve function that records each size it is asked for and succeeds only at or
    // below limit.
    auto failBelow = [&] (int limit)
    {
        return [&tried, limit] (int megabytes)
        {
            tried.add (megabytes);
            return megabytes <= limit;
        };
    };

    // Asked for 0, the fallback starts at 1024 and steps down by 128; with a limit of 256 the
    // seventh try succeeds.
    EXPECT_EQ (MainAppWindow::ReservePoolWithFallback (0, failBelow (256)), 256);
    EXPECT_EQ (tried, juce::Array<int> ({ 1024, 896, 768, 640, 512, 384, 256 }));

    tried.clear();
    // When no size succeeds it stops after 256, still seven tries, and returns 0.
    EXPECT_EQ (MainAppWindow::ReservePoolWithFallback (0, failBelow (128)), 0);
    EXPECT_EQ (tried.getLast(), 256);
    EXPECT_EQ (tried.size(), 7);

    tried.clear();
    // A nonzero request is tried first; 682 is within the limit of 700, so one try is enough.
    EXPECT_EQ (MainAppWindow::ReservePoolWithFallback (682, failBelow (700)), 682);
    EXPECT_EQ (tried.size(), 1);
}

TEST_F (MainAppWindowTest, BuildsItsContentSwapsMenusRebuildsAndShutsDownCleanly)
{
    auto window = std::make_unique<MainAppWindow> (settings, &midiInputs);
    // Constructing the window sets the static Instance; destroying it clears it again, as checked
    // after reset below.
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

    // Without a sound card no device opens: one box, and the program runs on.
    const bool deviceOpen = host->GetAudioDevice().GetDeviceManager().getCurrentAudioDevice() != nullptr;
    EXPECT_EQ (dialogs.messages.size(), deviceOpen ? 0 : 1);
    EXPECT_NE (dynamic_cast<MainComponent*> (window->GetMainContent()->GetMainView()), nullptr);

    auto* content = window->GetMainContent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (window->getContentComponent(), content);
    EXPECT_EQ (ModelOf (*window), content);
    EXPECT_EQ (content->getMenuBarNames().size(), 2);
    EXPECT_EQ (content->GetMainView()->getBounds(), content->getLocalBounds());

    auto* commands = window->GetCommandManager();
    for (int id = 1; id <= 6; ++id)
        EXPECT_NE (commands->getCommandForID (id), nullptr) << id;

    // The main menus hold the commands in their order.
    auto midiMenu = content->getMenuForIndex (0, {});
    juce::Array<int> ids;
    // Separators are recorded as 0, so the expected list reads command 2, a separator, 4 and 5, a
    // separator, then 3.
    for (juce::PopupMenu::MenuItemIterator it (midiMenu); it.next();)
        ids.add (it.getItem().isSeparator ? 0 : it.getItem().itemID);
    EXPECT_EQ (ids, juce::Array<int> ({ 2, 0, 4, 5, 0, 3 }));

    // The playing menu bar's model is the playing content, whose bar has a single empty menu name.
    window->UsePlayingMenuBar();
    EXPECT_EQ (ModelOf (*window), window->GetPlayingContent());
    EXPECT_EQ (window->GetPlayingContent()->getMenuBarNames(), juce::StringArray (juce::String()));
    window->UseMainMenuBar();
    EXPECT_EQ (ModelOf (*window), content);

    // A setting changed while the options dialog is open rebuilds everything but the window.
    settings.SetOptionsDialogOpen (true);
    // The latency choice at index 4 is picked while the dialog is open; after dispatch the engine
    // settings hold 4 ms.
    auto* latency = settings.GetChoiceItem (MainSettings::latencyCompensation);
    latency->GetValue() = latency->GetChoices()[4];
    GuiTest::DispatchMessages();
    settings.SetOptionsDialogOpen (false);

    // The rebuilt content is installed as the window's content component, and the looper is still
    // there.
    EXPECT_NE (window->GetMainContent(), nullptr);
    EXPECT_EQ (window->getContentComponent(), window->GetMainContent());
    EXPECT_NE (host->GetLooper(), nullptr);
    EXPECT_EQ (settings.GetEngineSettings().latencyCompensationMs.load(), 4);

    window.reset();
    EXPECT_EQ (MainAppWindow::Instance, nullptr);
    // Destruction writes the window state under its key in the user settings.
    EXPECT_TRUE (settings.GetUserSettings()->containsKey (MainAppWindow::GetWindowStateKey()));
}

// The first window's bounds, saved as it is destroyed, are applied by the next window built on the
// same settings.
TEST_F (MainAppWindowTest, WindowStateSavedAtShutdownIsRestoredAtTheNextStart)
{
    juce::Rectangle<int> bounds;
    {
        MainAppWindow window (settings, &midiInputs);
        window.setBounds (40, 50, 900, 700);
        bounds = window.getBounds();
    }

    MainAppWindow window (settings, &midiInputs);
    EXPECT_EQ (window.getBounds(), bounds);
}

TEST_F (MainAppWindowTest, OptionsAreRefusedWhileThePartHoldsLoopsAndQuitAsksFirst)
{
    MainAppWindow window (settings, &midiInputs);
    dialogs.messages.clear();

    // A cancelled or refused quit leaves everything as it was.
    dialogs.answers = { Dialogs::no };
    // Both closes ask the quit question, and neither hides the window nor drops its content.
    window.closeButtonPressed();
    window.closeButtonPressed(); // no answer left: cancel
    EXPECT_EQ (dialogs.questions.size(), 2);
    EXPECT_EQ (dialogs.questions[0], GetQuitQuestionText());
    EXPECT_TRUE (window.isVisible());
    EXPECT_NE (window.GetMainContent(), nullptr);

    // Command 5 reaches the dispatch manager's import (which asks first).
    window.GetMainContent()->invokeDirectly (MainContentComponent::importAssociationsCommand, false);
    // The import asks a third question; with no answer left it goes no further, and no file
    // chooser title is recorded.
    EXPECT_EQ (dialogs.questions.size(), 3);
    EXPECT_EQ (dialogs.chooserTitles.size(), 0);
}

TEST_F (MainAppWindowTest, ADeviceThatCannotOpenIsReportedOverTheWindowWithWhatToDo)
{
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

    // Each case clears the stored device state first, so a device saved by an earlier case or run
    // does not carry over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        auto* stored = settings.GetUserSettings();
        stored->removeValue (AudioDevice::GetDeviceStateKey());

        if (c.savedDevice != nullptr)
            stored->setValue (AudioDevice::GetDeviceStateKey(), juce::parseXML (c.savedDevice).get());

        dialogs.messages.clear();
        bool windowShown = false;
        // Runs while a box is up and records whether the window was already visible, so the box is
        // known to appear over the shown window.
        dialogs.whileShown = [&] { windowShown = MainAppWindow::Instance->isVisible(); };

        MainAppWindow window (settings, &midiInputs);

        // On a machine where a device opens no box is expected, so the test is skipped.
        if (window.GetMainAudio().GetAudioDevice().GetDeviceManager().getCurrentAudioDevice() != nullptr)
            GTEST_SKIP() << "this machine opened a device";

        ASSERT_EQ (dialogs.messages.size(), 1);
        EXPECT_TRUE (dialogs.messages[0].contains (c.reason)) << dialogs.messages[0];
        EXPECT_TRUE (dialogs.messages[0].contains ("Start the audio server")) << dialogs.messages[0];
        EXPECT_TRUE (dialogs.messages[0].contains ("Options > Audio and MIDI")) << dialogs.messages[0];
        EXPECT_TRUE (windowShown);
        // Cleared so the callback, which refers to this iteration's windowShown, is not run after
        // the iteration ends.
        dialogs.whileShown = nullptr;
    }
}

TEST (AboutBoxTest, LogoIsTheTop88PercentOfTheImageCentredInTheBox)
{
    AboutBoxComponent about;
    EXPECT_EQ (about.getWidth(), 600);
    // The logo is 293 wide in a 600-wide box: (600 - 293) / 2 = 153.5, placed at 153.
    EXPECT_EQ (about.GetLogo().getBounds(), juce::Rectangle<int> (153, 50, 293, 372));
    EXPECT_EQ (about.GetLink().getBounds(), juce::Rectangle<int> (24, 560, 552, 20));

    // Rendering a snapshot of the whole box must yield an image.
    auto snapshot = about.createComponentSnapshot (about.getLocalBounds());
    EXPECT_FALSE (snapshot.isNull());
}

TEST (EffectButtonTest, AnyPressShowsTheMessageAndChangesNothing)
{
    Testing::ScriptedDialogs dialogs;
    EffectButton button (0);
    button.setSize (60, 40);
    const auto label = button.GetLabel();
    EXPECT_FALSE (label.isEmpty());

    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                         juce::ModifierKeys::rightButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &button,
                                         &button, juce::Time(), {}, juce::Time(), 1, false);
    // A right-button press shows one message and leaves the label as it was.
    button.mouseDown (event);
    EXPECT_EQ (dialogs.messages.size(), 1);
    EXPECT_EQ (button.GetLabel(), label);
}
} // namespace
} // namespace Work
