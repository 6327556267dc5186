#include "engine/audio/AudioCallbackThread.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/TornavelLooper.h"
#include "midi/gui/MidiWindowTexts.h"
#include "support/ScriptedDialogs.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/look/UiColours.h"
#include "ui/settings/MainSettings.h"
#include "ui/window/MainAppWindow.h"
#include "ui/window/MainContentComponent.h"
#include "ui/window/WindowStart.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Work
{
namespace
{
/** What a modal dialog looked like while it was shown. */
struct SeenDialog
{
    bool shown = false;
    juce::String title;
    juce::Colour background;
    bool resizable = false;
};

class MenuDialogsTest : public ::testing::Test
{
protected:
    ~MenuDialogsTest() override { folder.deleteRecursively(); }

    /** Runs the command; the dialog that it shows is looked at and closed from its
        own modal loop. */
    SeenDialog RunCommand (MainAppWindow& window, int commandID)
    {
        // The look is shared with the timer, which outlives this call when the command
        // is refused and shows nothing; the call waits for it in any case.
        auto look = std::make_shared<std::pair<SeenDialog, bool>>();
        juce::Timer::callAfterDelay (
            50,
            [look]
            {
                look->second = true;
                auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());

                if (dialog == nullptr)
                    return;

                look->first = { true, dialog->getName(), dialog->getBackgroundColour(), dialog->isResizable() };
                dialog->exitModalState (0);
            });
        window.GetMainContent()->invokeDirectly (commandID, false);
        EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&look] { return look->second; }));
        return look->first;
    }

    juce::File folder = GuiTest::MakeTempFolder ("tornavel-menu-dialogs");
    Testing::ScriptedDialogs dialogs;
    MainSettings settings { folder };
    MidiInputCallbackManager midiInputs { 1 };
};

TEST_F (MenuDialogsTest, OptionsAndLearnTableStandOnChannelColourZeroTheAboutBoxOnTheBackground)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    ASSERT_TRUE (window.IsComplete());

    struct Case
    {
        int command;
        juce::Colour background;
        bool resizable;
    };

    for (auto c : { Case { MainContentComponent::optionsCommand, GetChannelColour (0), true },
                    Case { MainContentComponent::midiLearnTableCommand, GetChannelColour (0), false },
                    Case { MainContentComponent::aboutCommand, GetSchemeColour (0), false } })
    {
        const auto seen = RunCommand (window, c.command);
        ASSERT_TRUE (seen.shown) << c.command;
        EXPECT_EQ (seen.background, c.background) << c.command;
        EXPECT_EQ (seen.resizable, c.resizable) << c.command;

        if (c.command == MainContentComponent::midiLearnTableCommand)
        {
            EXPECT_EQ (seen.title, MidiWindowTexts::LearnTableTitle());
        }
    }

    EXPECT_NE (GetChannelColour (0), GetSchemeColour (0));
}

TEST_F (MenuDialogsTest, OptionsAreRefusedOnceTheAudioThreadHasStartedALoop)
{
    MainAppWindow window (settings, &midiInputs);
    GuiTest::WaitForTheDevice (window);
    ASSERT_TRUE (window.IsComplete());
    auto* looper = window.GetMainAudio().GetLooper();
    ASSERT_NE (looper, nullptr);

    dialogs.messages.clear();
    window.GetMainAudio().Stop(); // no device callback runs beside the test's own block

    // A punch-in that reaches the looper as MIDI would; one block starts the recording.
    std::vector<float> in (256, 0.5f), out[8];
    const float* inputs[] = { in.data(), in.data() };
    float* outputs[8];

    for (int c = 0; c < 8; ++c)
    {
        out[c].assign (256, 0.0f);
        outputs[c] = out[c].data();
    }

    {
        const ScopedAudioCallbackThread audioThread;
        looper->PostPunchInOut (0, 1, 0, 0, 0);
        looper->Process (inputs, outputs, 256, nullptr);
    }

    EXPECT_FALSE (RunCommand (window, MainContentComponent::optionsCommand).shown);
    EXPECT_EQ (dialogs.messages.size(), 1);
}
} // namespace
} // namespace Work
