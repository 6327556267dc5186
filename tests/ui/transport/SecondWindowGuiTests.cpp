/*
 * Drives the reset-confirmation window that the fixture opens while the looper waits for a second
 * reset request. Each test acts through a single input path: Escape, the close button, a reported
 * click, Delete or Backspace presses tracked by HeldKeys, or a press queued through the audio
 * device. It then runs blocks through Saw to see which notification the looper pushes. Cancelling
 * must keep the main loop, and confirming must happen once and leave nothing behind.
 */
#include "core/GuiTimer.h"
#include "engine/loops/Part.h"
#include "ui/DesktopWindowSupport.h"
#include "ui/transport/SecondWindowFixture.h"

#include <gtest/gtest.h>

namespace Work
{
namespace
{
using SecondWindowTests = Testing::SecondWindowFixture;

// keyPressed returns false even for the Escape it acts on, so the test tells that Escape was
// handled by the window hiding and by the cancellation notification. A nonzero main loop length
// shows the loops were kept.
TEST_F (SecondWindowTests, EscapeCancelsTheWaitingResetAndHides)
{
    EXPECT_TRUE (windowHolder->isVisible());
    EXPECT_FALSE (windowHolder->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (windowHolder->isVisible());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyConfirmationCancelled));
    EXPECT_GT (harness.looper->GetCurrentPart().GetMainLoopLength(), 0u);
}

// Escape with Shift or Command, and a plain letter, must neither hide the window nor cancel. Saw
// runs three blocks so that a late cancellation would still be seen.
TEST_F (SecondWindowTests, EscapeWithAModifierAndOtherKeysDoNothing)
{
    for (auto key :
         { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
           juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0), juce::KeyPress ('a') })
        EXPECT_FALSE (windowHolder->keyPressed (key));

    EXPECT_TRUE (windowHolder->isVisible());
    EXPECT_FALSE (Saw (TornavelLooper::NotifyConfirmationCancelled));
}

// userTriedToCloseWindow is the path the title-bar close button takes, and it has to end the same
// way Escape does.
TEST_F (SecondWindowTests, TheCloseButtonCancelsLikeEscape)
{
    windowHolder->userTriedToCloseWindow();
    EXPECT_FALSE (windowHolder->isVisible());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyConfirmationCancelled));
}

// Calls the content's button listener directly, as a reported click would, without going through
// the mouse or the audio device.
TEST_F (SecondWindowTests, AReportedClickConfirmsOnce)
{
    auto& content = windowHolder->GetContent();
    content.buttonClicked (&content.GetResetButton());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    ExpectNothingAfterTheConfirmation (nullptr);
}

TEST_F (SecondWindowTests, AFreshDeleteOrBackspaceConfirmsTheRepeatsOfAHeldOneDoNot)
{
    using K = juce::KeyPress;

    // The Delete that asked for the confirmation is still held down: X11 repeats it,
    // some of the repeats as a release and a new press.
    ASSERT_TRUE (heldKeys.Press (K::deleteKey));

    // Each round imitates an X11 repeat: a key-state change with no key down, then a new Delete
    // press. None of these may confirm while heldKeys still holds Delete.
    for (int repeat = 0; repeat < 4; ++repeat)
    {
        EXPECT_FALSE (windowHolder->keyStateChanged (false));
        EXPECT_FALSE (windowHolder->keyPressed (K (K::deleteKey)));
    }

    EXPECT_FALSE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    EXPECT_TRUE (windowHolder->isVisible());

    // Released for good, then pressed again (Backspace counts as Delete).
    EXPECT_FALSE (windowHolder->keyStateChanged (false));
    // keyStateChanged alone leaves Delete held. The key is cleared only once pending messages are
    // dispatched, which makes the next press a fresh one.
    EXPECT_TRUE (heldKeys.IsHeld (K::deleteKey));
    EXPECT_TRUE (Work::GuiTest::DispatchMessagesUntil ([&] { return !heldKeys.IsHeld (K::deleteKey); }));
    EXPECT_FALSE (windowHolder->keyPressed (K (K::backspaceKey)));
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    ExpectNothingAfterTheConfirmation (nullptr);
}

// Once the command clients are registered, TriggerFromGui only queues the press, and the device's
// block runs it. The button stays out of learn mode throughout.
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

// Resizing the window stretches the content, the button and the button's rendered image to full
// size. ResetAndShow then moves a displaced button back to (0, 0).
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
