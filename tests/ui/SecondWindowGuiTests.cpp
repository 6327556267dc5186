/*
 * Tests the window that waits for the second of two reset requests. Each test starts from a looper
 * that has recorded a main loop, been stopped and, after one reset request, is waiting for
 * confirmation. The window is shown at 90 by 90. The tests then cancel with escape or the close
 * button, or confirm through a reported click or a GUI press followed by an audio callback. They
 * also check the button's layout, reading the looper's answers through Saw.
 */
#include "core/GuiTimer.h"
#include "engine/AudioDevice.h"
#include "engine/LooperHarness.h"
#include "engine/Part.h"
#include "ui/ColourScheme.h"
#include "ui/SecondWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Work
{
namespace
{
class SecondWindowTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ColourScheme::Create();
        // Twenty blocks of main loop recording and then a stop, so the part holds a main loop and
        // the looper is not playing when the reset is posted.
        harness.RecordMainLoop (20);
        harness.StartStop();
        harness.Run (20);
        ASSERT_FALSE (harness.looper->IsPlaying());

        // The first reset request makes the looper wait for the second.
        harness.Post ([] (TornavelLooper& l) { return l.PostResetLoops(); });
        ASSERT_TRUE (Saw (TornavelLooper::NotifyConfirmationRequested));
        window.setSize (90, 90);
        window.ResetAndShow();
    }

    void TearDown() override { ColourScheme::Destroy(); }

    /** Runs a few blocks and tells whether the looper pushed the code. */
    bool Saw (int code)
    {
        // Runs three blocks, then searches only the last three entries of harness.notifications
        // rather than the whole history.
        harness.Run (3);

        for (size_t b = harness.notifications.size() - 3; b < harness.notifications.size(); ++b)
            for (auto& n : harness.notifications[b])
                if (n.code == code)
                    return true;

        return false;
    }

    // Declared first, so the framework starts before the harness and window are built and ends
    // only after both are destroyed.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    Testing::LooperHarness harness;
    SecondWindow window;
};

TEST_F (SecondWindowTests, EscapeCancelsTheWaitingResetAndHides)
{
    EXPECT_TRUE (window.isVisible());
    // keyPressed returns false even for the escape it acts on; the cancel shows only in the hidden
    // window and the notification.
    EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyConfirmationCancelled));
    // The cancel keeps the recorded main loop.
    EXPECT_GT (harness.looper->GetCurrentPart().GetMainLoopLength(), 0u);
}

TEST_F (SecondWindowTests, EscapeWithAModifierAndOtherKeysDoNothing)
{
    // Shift-escape, command-escape and a plain key each return false and leave the wait in place.
    for (auto key :
         { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
           juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0), juce::KeyPress ('a') })
        EXPECT_FALSE (window.keyPressed (key));

    EXPECT_TRUE (window.isVisible());
    EXPECT_FALSE (Saw (TornavelLooper::NotifyConfirmationCancelled));
}

TEST_F (SecondWindowTests, TheCloseButtonCancelsLikeEscape)
{
    window.userTriedToCloseWindow();
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyConfirmationCancelled));
}

TEST_F (SecondWindowTests, AReportedClickConfirms)
{
    auto& content = window.GetContent();
    content.buttonClicked (&content.GetResetButton());
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
}

TEST_F (SecondWindowTests, APressConfirmsThroughTheAudioDeviceButNeverLearns)
{
    // The window hands its commands to this device and timer; both are unregistered at the end
    // with the same arguments.
    AudioDevice device (nullptr, nullptr);
    GuiTimer timer (15);
    window.RegisterCommandClients (nullptr, &timer, &device);

    auto& button = window.GetContent().GetResetButton();
    EXPECT_FALSE (button.learnModeEnabled);
    EXPECT_TRUE (button.HasConfirmationLook());

    // The GUI press is followed by one 64-frame callback into two zeroed output channels before
    // Saw looks for the confirmation.
    button.TriggerFromGui (harness.Now());
    float out0[64] {}, out1[64] {};
    float* outs[] = { out0, out1 };
    device.audioDeviceIOCallbackWithContext (nullptr, 0, outs, 2, 64, {});
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));

    window.UnregisterCommandClients (nullptr, &timer, &device);
}

TEST_F (SecondWindowTests, TheButtonFillsTheWindowAndResetsToTheCorner)
{
    auto& button = window.GetContent().GetResetButton();
    window.setSize (120, 120);
    EXPECT_EQ (button.getWidth(), 120);
    EXPECT_EQ (button.getHeight(), 120);
    EXPECT_EQ (button.getNormalImage().getWidth(), 120);

    // ResetAndShow puts a moved button back at the window's corner.
    button.setTopLeftPosition (7, 9);
    window.ResetAndShow();
    EXPECT_EQ (button.getPosition(), juce::Point<int> (0, 0));
}
} // namespace
} // namespace Work
