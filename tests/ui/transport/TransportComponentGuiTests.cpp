/*
 * Checks how TransportComponent builds its button row from Options, reads those options from
 * MainSettings, lays out the buttons from one size, passes MIDI learn mode on to every button, and
 * orders the actions of registered buttons on the audio device. RowOf names the row's buttons by
 * their dynamic types, so each layout can be compared as a short string. The last test shows that
 * registration order, not row order, decides which queued press reaches the looper first.
 */
#include "core/GuiTimer.h"
#include "ui/DesktopWindowSupport.h"
#include "ui/GuiTestSupport.h"
#include "ui/settings/MainSettings.h"
#include "ui/transport/SecondWindow.h"
#include "ui/transport/TransportComponent.h"
#include "ui/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

namespace Work
{
namespace
{
using Options = TransportComponent::Options;

/** Short names of the buttons left to right. */
juce::String RowOf (const TransportComponent& bar)
{
    juce::StringArray names;

    // Any button of an unrecognised type shows as "?", so an unexpected button makes the row
    // string fail to match.
    for (auto* c : bar.GetButtonsInRowOrder())
    {
        if (dynamic_cast<StartStopButton*> (c) != nullptr)
            names.add ("start");
        else if (dynamic_cast<PlayResyncButton*> (c) != nullptr)
            names.add ("resync");
        else if (dynamic_cast<ResetLoopsButton*> (c) != nullptr)
            names.add ("reset");
        else if (dynamic_cast<ResetMixButton*> (c) != nullptr)
            names.add ("mix");
        else if (dynamic_cast<RedoButton*> (c) != nullptr)
            names.add ("redo");
        else if (dynamic_cast<UndoButton*> (c) != nullptr)
            names.add ("undo");
        else if (dynamic_cast<EraseChannelButton*> (c) != nullptr)
            names.add ("erase");
        else if (dynamic_cast<MultiplyDurationButton*> (c) != nullptr)
            names.add ("x2");
        else if (dynamic_cast<AddDurationButton*> (c) != nullptr)
            names.add ("add");
        else if (dynamic_cast<ChangePlaybackDirectionButton*> (c) != nullptr)
            names.add ("direction");
        else if (dynamic_cast<NonRhythmicalLoopsButton*> (c) != nullptr)
            names.add ("free");
        else if (dynamic_cast<LoopDivision1234Button*> (c) != nullptr)
            names.add ("division");
        else
            names.add ("?");
    }

    return names.joinIntoString (" ");
}

class TransportComponentTests : public Testing::GuiTest
{
};

// Default Options give six buttons. durationButtons 1 swaps x2 for add, and 2 shows both. The full
// set adds resync, mix, erase, free and division in fixed places. The button count is checked
// against the row's tokens, and each button must be a visible child of the bar.
TEST_F (TransportComponentTests, TheSettingsChooseTheButtons)
{
    struct Case
    {
        Options options;
        const char* row;
    };

    Options all;
    all.resetMixButton = all.nonRhythmicalLoopsButton = all.playResyncButton = all.eraseChannelButton = true;
    all.durationButtons = 2;
    all.loopDivision = 4;

    Options addOnly;
    addOnly.durationButtons = 1;

    Options both;
    both.durationButtons = 2;

    const Case cases[] = {
        { Options(), "start reset redo undo x2 direction" },
        { addOnly, "start reset redo undo add direction" },
        { both, "start reset redo undo x2 add direction" },
        { all, "start resync reset mix redo undo erase x2 add direction free division" },
    };

    for (const auto& c : cases)
    {
        TransportComponent bar (c.options);
        EXPECT_EQ (RowOf (bar), c.row);
        EXPECT_EQ (bar.GetButtonCount(), juce::StringArray::fromTokens (c.row, " ", "").size());

        for (auto* button : bar.GetButtonsInRowOrder())
        {
            EXPECT_TRUE (button->isVisible());
            EXPECT_EQ (button->getParentComponent(), &bar);
        }
    }

    TransportComponent erase (all);
    EXPECT_TRUE (erase.GetEraseChannelButton()->GetDisplayName().endsWith ("1"));
}

// FromSettings gives the default row both without a MainSettings object and with a new one in an
// empty folder. Choosing index 1 for the four show items, index 1 for lengthButtons and index 3
// for loopDivision then gives add without x2, and a division of 3.
TEST_F (TransportComponentTests, TheOptionsComeFromTheSettingsStore)
{
    EXPECT_EQ (RowOf (TransportComponent (Options::FromSettings())), "start reset redo undo x2 direction");

    // getNonexistentChildFile names a folder that does not yet exist, so no files from an earlier
    // run are read.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("transport-settings", {});
    {
        MainSettings settings (folder);
        EXPECT_EQ (RowOf (TransportComponent (Options::FromSettings())), "start reset redo undo x2 direction");

        for (int item : { (int) MainSettings::showResetMixButton, (int) MainSettings::showNonRhythmicalButton,
                          (int) MainSettings::showPlayResyncButton, (int) MainSettings::showEraseChannelButton })
        {
            auto* bool_ = settings.GetBoolItem (item);
            bool_->GetValue() = bool_->GetChoices()[1];
            // UpdateFromValue runs after each value is written, so the item takes up the new
            // choice before FromSettings reads it.
            bool_->UpdateFromValue();
        }

        for (auto [item, index] :
             { std::pair { (int) MainSettings::lengthButtons, 1 }, std::pair { (int) MainSettings::loopDivision, 3 } })
        {
            auto* choice = settings.GetChoiceItem (item);
            choice->GetValue() = choice->GetChoices()[index];
            choice->UpdateFromValue();
        }

        const auto options = Options::FromSettings();
        EXPECT_EQ (options.loopDivision, 3);
        EXPECT_EQ (RowOf (TransportComponent (options)),
                   "start resync reset mix redo undo erase add direction free division");
    }
    // The folder is removed only after the scope has ended and the MainSettings object is gone.
    folder.deleteRecursively();
}

// At size 50 the gap is 2, so the buttons sit at x = 2, 54, 106 and onward, and the bar is 54
// high. The width is 339 = 6*50 + 50/2 + 7*2: six buttons, an extra half button and seven gaps.
TEST_F (TransportComponentTests, TheLayoutScalesFromTheButtonSize)
{
    TransportComponent bar { Options() };
    bar.SetButtonSize (50);
    EXPECT_EQ (bar.getWidth(), 339);
    EXPECT_EQ (bar.getHeight(), 54);

    int expectedX = 2;

    for (auto* button : bar.GetButtonsInRowOrder())
    {
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (expectedX, 2, 50, 50));
        expectedX += 52;
    }

    struct Case
    {
        int size, gap;
    };

    // GetGap is 0 below 10, 1 from 10 to 19, and 2 from 20 up, as sampled at 9, 10, 15, 19, 20 and
    // 200. At size 15, for example, the width is 90 + 7 + 7 = 104. GetWidthForSize and
    // GetHeightForSize must agree with the sizes actually set.
    for (auto c : { Case { 9, 0 }, Case { 10, 1 }, Case { 15, 1 }, Case { 19, 1 }, Case { 20, 2 }, Case { 200, 2 } })
    {
        SCOPED_TRACE (c.size);
        EXPECT_EQ (TransportComponent::GetGap (c.size), c.gap);
        bar.SetButtonSize (c.size);
        EXPECT_EQ (bar.getHeight(), c.size + 2 * c.gap);
        EXPECT_EQ (bar.getWidth(), 6 * c.size + c.size / 2 + 7 * c.gap);
        EXPECT_EQ (bar.GetWidthForSize (c.size), bar.getWidth());
        EXPECT_EQ (bar.GetHeightForSize (c.size), bar.getHeight());
        EXPECT_EQ (bar.GetButtonsInRowOrder()[1]->getX(), c.gap + c.size + c.gap);
    }

    // At size 9 the gap is 0, and the half-button term is 9/2 = 4 in integer division, giving a
    // width of 58.
    bar.SetButtonSize (9);
    EXPECT_EQ (bar.getWidth(), 6 * 9 + 4);
}

// Switching learn mode both on and off must reach every button. Each button must also be a
// MidiGuiListener, or the cast yields null.
TEST_F (TransportComponentTests, LearnModeReachesEveryButton)
{
    Options all;
    all.resetMixButton = all.nonRhythmicalLoopsButton = all.playResyncButton = all.eraseChannelButton = true;
    all.durationButtons = 2;
    all.loopDivision = 1;
    TransportComponent bar (all);

    for (bool on : { true, false })
    {
        bar.SetMidiLearnMode (on);

        for (auto* button : bar.GetButtonsInRowOrder())
            EXPECT_EQ (dynamic_cast<MidiCommands::MidiGuiListener*> (button)->learnModeEnabled, on);
    }
}

TEST_F (TransportComponentTests, RegisteredButtonsActBeforeTheBlockInRegistrationOrder)
{
    auto harnessHolder = Testing::StoppedWithMainLoop();
    auto& harness = *harnessHolder;
    Testing::OpenedAudioDevice audio;
    auto& device = audio.device;
    GuiTimer timer (15);
    HeldKeys heldKeys;
    SecondWindow confirmation (heldKeys);
    TransportComponent bar { Options() };
    // Registration hooks the bar's buttons to the timer, the device and the confirmation window.
    // The device's block then runs queued presses in registration order.
    bar.RegisterCommandClients (nullptr, &timer, &device, &confirmation);

    auto pumpDevice = [&audio] { audio.RunBlock(); };

    // Start/stop stands left of reset in the row, but reset is registered first: the
    // looper sees the reset request, then start/stop, which only cancels the request.
    // The other way round the transport would start and the reset be refused.
    bar.GetStartStopButton()->TriggerFromGui (harness.Now());
    bar.GetResetLoopsButton()->TriggerFromGui (harness.Now());
    pumpDevice();
    // The last three blocks must show a confirmation request and then its cancellation by
    // start/stop, with the transport still stopped.
    const std::vector<int> expected { TornavelLooper::NotifyConfirmationRequested,
                                      TornavelLooper::NotifyConfirmationCancelled };
    EXPECT_EQ (Testing::CodesOfBlocks (harness, 3), expected);
    EXPECT_FALSE (harness.looper->IsPlaying());

    // After unregistering, the device block no longer runs the press, so no codes appear.
    bar.UnregisterCommandClients (nullptr, &timer, &device, &confirmation);
    bar.GetStartStopButton()->TriggerFromGui (harness.Now());
    pumpDevice();
    EXPECT_TRUE (Testing::CodesOfBlocks (harness, 3).empty());
}
} // namespace
} // namespace Work
