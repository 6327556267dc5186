#include "core/GuiTimer.h"
#include "engine/loops/Part.h"
#include "ui/DesktopWindowSupport.h"
#include "ui/GuiTestSupport.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/transport/SecondWindow.h"
#include "ui/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Work
{
namespace
{
class SecondWindowTests : public Testing::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        windowHolder = std::make_unique<SecondWindow> (heldKeys);
        harness.RecordMainLoop (20);
        harness.StartStop();
        harness.Run (20);
        ASSERT_FALSE (harness.looper->IsPlaying());

        // The first reset request makes the looper wait for the second.
        harness.Post ([] (TornavelLooper& l) { return l.PostResetLoops(); });
        ASSERT_TRUE (Saw (TornavelLooper::NotifyConfirmationRequested));
        windowHolder->setSize (90, 90);
        windowHolder->ResetAndShow();
    }

    void TearDown() override
    {
        windowHolder.reset();
        GuiTest::TearDown();
    }

    /** Runs a few blocks and tells whether the looper pushed the code. */
    bool Saw (int code)
    {
        harness.Run (3);

        for (size_t b = harness.notifications.size() - 3; b < harness.notifications.size(); ++b)
            for (auto& n : harness.notifications[b])
                if (n.code == code)
                    return true;

        return false;
    }

    /** After one press has confirmed: once the user interface has reset the loops (as
        it does on notification 2002), nothing follows, neither a new request nor a
        refusal text. */
    void ExpectNothingAfterTheConfirmation (Testing::OpenedAudioDevice* audio)
    {
        harness.looper->ResetLoops();

        for (int b = 0; b < 3; ++b)
        {
            if (audio != nullptr)
                audio->RunBlock();

            EXPECT_EQ (Testing::CodesOfBlocks (harness, 1), std::vector<int>());
            EXPECT_EQ (harness.LastTexts(), std::vector<std::string>());
        }
    }

    /** A press and release of the left mouse button on the component, through the
        window's peer as the windowing system delivers them. */
    void ClickWithTheMouse (juce::Component& component)
    {
        auto* peer = windowHolder->getPeer();
        ASSERT_NE (peer, nullptr);

        // The framework reads the pointer's position from the display: put it there.
        juce::Desktop::setMousePosition (component.getScreenBounds().getCentre());
        const auto position = peer->getComponent()
                                  .getLocalPoint (&component, component.getLocalBounds().getCentre())
                                  .toFloat();
        auto send = [&] (juce::ModifierKeys mods, int64_t time)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time);
        };

        const auto now = juce::Time::currentTimeMillis();
        send ({}, now);
        send (juce::ModifierKeys::leftButtonModifier, now + 1);
        send ({}, now + 60);
    }

    Testing::LooperHarness harness;
    HeldKeys heldKeys;
    std::unique_ptr<SecondWindow> windowHolder;
};

TEST_F (SecondWindowTests, EscapeCancelsTheWaitingResetAndHides)
{
    EXPECT_TRUE (windowHolder->isVisible());
    EXPECT_FALSE (windowHolder->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (windowHolder->isVisible());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyConfirmationCancelled));
    EXPECT_GT (harness.looper->GetCurrentPart().GetMainLoopLength(), 0u);
}

TEST_F (SecondWindowTests, EscapeWithAModifierAndOtherKeysDoNothing)
{
    for (auto key :
         { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
           juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0), juce::KeyPress ('a') })
        EXPECT_FALSE (windowHolder->keyPressed (key));

    EXPECT_TRUE (windowHolder->isVisible());
    EXPECT_FALSE (Saw (TornavelLooper::NotifyConfirmationCancelled));
}

TEST_F (SecondWindowTests, TheCloseButtonCancelsLikeEscape)
{
    windowHolder->userTriedToCloseWindow();
    EXPECT_FALSE (windowHolder->isVisible());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyConfirmationCancelled));
}

TEST_F (SecondWindowTests, AReportedClickConfirmsOnce)
{
    auto& content = windowHolder->GetContent();
    content.buttonClicked (&content.GetResetButton());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    ExpectNothingAfterTheConfirmation (nullptr);
}

TEST_F (SecondWindowTests, AMouseClickOnTheButtonConfirmsOnce)
{
    Testing::OpenedAudioDevice audio;
    GuiTimer timer (15);
    windowHolder->RegisterCommandClients (nullptr, &timer, &audio.device);

    // The press takes the command-object path; the release must not add a click.
    ClickWithTheMouse (windowHolder->GetContent().GetResetButton());
    audio.RunBlock();
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    ExpectNothingAfterTheConfirmation (&audio);

    windowHolder->UnregisterCommandClients (nullptr, &timer, &audio.device);
}

TEST_F (SecondWindowTests, AFreshDeleteOrBackspaceConfirmsTheRepeatsOfAHeldOneDoNot)
{
    using K = juce::KeyPress;

    // The Delete that asked for the confirmation is still held down: X11 repeats it,
    // some of the repeats as a release and a new press.
    ASSERT_TRUE (heldKeys.Press (K::deleteKey));

    for (int repeat = 0; repeat < 4; ++repeat)
    {
        EXPECT_FALSE (windowHolder->keyStateChanged (false));
        EXPECT_FALSE (windowHolder->keyPressed (K (K::deleteKey)));
    }

    EXPECT_FALSE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    EXPECT_TRUE (windowHolder->isVisible());

    // Released for good, then pressed again (Backspace counts as Delete).
    EXPECT_FALSE (windowHolder->keyStateChanged (false));
    EXPECT_TRUE (heldKeys.IsHeld (K::deleteKey));
    Work::GuiTest::DispatchMessages (HeldKeys::releaseCheckMs + 40);
    EXPECT_FALSE (heldKeys.IsHeld (K::deleteKey));
    EXPECT_FALSE (windowHolder->keyPressed (K (K::backspaceKey)));
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    ExpectNothingAfterTheConfirmation (nullptr);
}

TEST_F (SecondWindowTests, APressConfirmsThroughTheAudioDeviceButNeverLearns)
{
    Testing::OpenedAudioDevice audio;
    GuiTimer timer (15);
    windowHolder->RegisterCommandClients (nullptr, &timer, &audio.device);

    auto& button = windowHolder->GetContent().GetResetButton();
    EXPECT_FALSE (button.learnModeEnabled);
    EXPECT_TRUE (button.HasConfirmationLook());

    button.TriggerFromGui (harness.Now());
    audio.RunBlock();
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));

    windowHolder->UnregisterCommandClients (nullptr, &timer, &audio.device);
}

TEST_F (SecondWindowTests, TheButtonFillsTheWindowAndResetsToTheCorner)
{
    auto& content = windowHolder->GetContent();
    auto& button = content.GetResetButton();
    windowHolder->setSize (120, 120);
    EXPECT_GT (content.getWidth(), 100);
    EXPECT_EQ (button.getWidth(), content.getWidth());
    EXPECT_EQ (button.getHeight(), content.getHeight());
    EXPECT_EQ (button.getNormalImage().getWidth(), content.getWidth());

    button.setTopLeftPosition (7, 9);
    windowHolder->ResetAndShow();
    EXPECT_EQ (button.getPosition(), juce::Point<int> (0, 0));
}
} // namespace
} // namespace Work
