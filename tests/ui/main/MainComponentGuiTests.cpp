#include "engine/loops/Part.h"
#include "ui/DesktopWindowSupport.h"
#include "ui/main/MainViewFixture.h"
#include "ui/strips/LoopChannelsComponent.h"
#include "ui/strips/LoopInfoComponent.h"
#include "ui/main/MidiComponent.h"
#include "ui/strips/MixBusesComponent.h"
#include "ui/transport/SecondWindow.h"

namespace Work
{
namespace
{
using MainComponentTests = Testing::MainViewFixture;

TEST_F (MainComponentTests, KeysPostLooperCommandsAndGoOnToTheFramework)
{
    using K = juce::KeyPress;

    // Space and delete on an empty Part are refused, each with a message of its own.
    EXPECT_FALSE (view->keyPressed (K (K::spaceKey)));
    Run (1);
    Tick();
    const auto startRefused = MessageText();
    EXPECT_TRUE (startRefused.isNotEmpty());

    for (auto key : { K (K::deleteKey), K (K::backspaceKey) })
    {
        EXPECT_FALSE (view->keyPressed (key));
        Run (1);
        Tick();
        EXPECT_TRUE (MessageText().isNotEmpty());
        EXPECT_NE (MessageText(), startRefused);
        view->GetMessageLabel().SetText ({});
    }

    // Arrows move cursor 0, whatever the modifiers.
    const int start = looper->GetCursors().GetCursorChannel (0);
    EXPECT_FALSE (view->keyPressed (K (K::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    Run (1);
    EXPECT_EQ (looper->GetCursors().GetCursorChannel (0), start + 1);
    EXPECT_FALSE (view->keyPressed (K (K::leftKey, juce::ModifierKeys::commandModifier, 0)));
    Run (1);
    EXPECT_EQ (looper->GetCursors().GetCursorChannel (0), start);

    EXPECT_FALSE (view->keyPressed (K ('a')));
}

TEST_F (MainComponentTests, AHeldKeyPostsItsCommandOnceAndAgainOnlyAfterItsRelease)
{
    using K = juce::KeyPress;
    const int start = looper->GetCursors().GetCursorChannel (0);

    // Arrows: one step per press, however long the key is held.
    struct Case
    {
        int key, step;
    };

    int expected = start;

    for (auto c : { Case { K::rightKey, 1 }, Case { K::rightKey, 1 }, Case { K::leftKey, -1 } })
    {
        PressAndHold (*view, c.key, 5);
        Run (2);
        expected += c.step;
        EXPECT_EQ (looper->GetCursors().GetCursorChannel (0), expected);
        Release (*view);
    }

    // Space: a held space starts the transport and does not stop it again.
    RecordMainLoopAndStop();
    PressAndHold (*view, K::spaceKey, 3);
    Run (20);
    Tick();
    EXPECT_TRUE (looper->IsPlaying());

    Release (*view);
    view->keyPressed (K (K::spaceKey));
    Run (20);
    EXPECT_FALSE (looper->IsPlaying());
}

TEST_F (MainComponentTests, AHeldDeleteAsksForTheConfirmationButNeverGivesIt)
{
    using K = juce::KeyPress;
    RecordMainLoopAndStop();
    auto& confirmation = view->GetConfirmationWindow();

    // The repeats reach the view first, then the confirmation window in front.
    PressAndHold (*view, K::deleteKey, 3);
    Run (2);
    Tick();
    ASSERT_TRUE (confirmation.isVisible());
    PressAndHold (confirmation, K::deleteKey, 6);
    Run (2);
    Tick();
    EXPECT_TRUE (confirmation.isVisible());
    EXPECT_GT (looper->GetCurrentPart().GetMainLoopLength(), 0u);

    // Released, then pressed again in the window: that confirms, and nothing is refused after it.
    Release (confirmation);
    confirmation.keyPressed (K (K::deleteKey));
    Run (2);
    Tick();
    Run (2);
    Tick();
    EXPECT_FALSE (confirmation.isVisible());
    EXPECT_EQ (looper->GetCurrentPart().GetMainLoopLength(), 0u);
    EXPECT_TRUE (MessageText().isEmpty()) << MessageText();
}

TEST_F (MainComponentTests, TheLoopersReportsReachTheirWidgets)
{
    RecordMainLoop();
    Tick();

    auto& transport = view->GetTransport();
    EXPECT_TRUE (transport.GetStartStopButton()->IsPlaying());
    EXPECT_TRUE (view->GetLoopInfo().GetLight().GetState());
    EXPECT_FALSE (transport.GetStartStopButton()->learnModeEnabled);
    EXPECT_FALSE (transport.GetUndoButton()->state.load());

    // Doubling the length can be undone; the Part length shows on the display.
    {
        const ScopedAudioCallbackThread audioThread;
        looper->PostMultiplyDuration();
    }
    Run (2);
    Tick();
    EXPECT_TRUE (transport.GetUndoButton()->state.load());
    EXPECT_FALSE (transport.GetRedoButton()->state.load());
    EXPECT_EQ (view->GetLoopInfo().GetLowerLabel().GetLabel().getText(), "2");

    // Stop, then ask for a reset: the confirmation window shows.
    {
        const ScopedAudioCallbackThread audioThread;
        looper->PostStartStop ((uint32_t) fakeNow, 0);
    }
    Run (20);
    Tick();
    EXPECT_FALSE (transport.GetStartStopButton()->IsPlaying());
    EXPECT_TRUE (transport.GetStartStopButton()->learnModeEnabled);

    view->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    Run (2);
    Tick();
    EXPECT_TRUE (view->GetConfirmationWindow().isVisible());

    // The second request confirms: the loops are gone and the window hides.
    view->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    Run (2);
    Tick();
    EXPECT_FALSE (view->GetConfirmationWindow().isVisible());
    EXPECT_EQ (looper->GetCurrentPart().GetMainLoopLength(), 0u);
}

TEST_F (MainComponentTests, LearnModeReachesTheChildren)
{
    view->SetMidiLearnMode (false);

    for (auto* button : view->GetTransport().GetButtonsInRowOrder())
        EXPECT_FALSE (dynamic_cast<MidiCommands::MidiGuiListener*> (button)->learnModeEnabled);

    view->SetMidiLearnMode (true);

    for (auto* button : view->GetTransport().GetButtonsInRowOrder())
        EXPECT_TRUE (dynamic_cast<MidiCommands::MidiGuiListener*> (button)->learnModeEnabled);
}

TEST_F (MainComponentTests, TheLayoutTakesTheLargestScaleThatFits)
{
    struct Case
    {
        int width, height;
    };

    for (auto c : { Case { 3000, 800 }, Case { 1200, 800 }, Case { 800, 600 }, Case { 2000, 1500 } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        view->setSize (c.width, c.height);

        auto& transport = view->GetTransport();
        auto& loops = view->GetLoopChannels();
        EXPECT_LE (transport.getRight(), c.width);
        EXPECT_LE (loops.getRight(), c.width);
        EXPECT_LE (transport.getBottom(), c.height - 20);

        if (auto* buses = view->GetMixBuses())
        {
            EXPECT_LE (buses->getRight(), c.width);
        }

        EXPECT_EQ (view->GetDeviceStatusLabel().getBounds(),
                   juce::Rectangle<int> (0, c.height - 18, c.width - 250, 16));
        EXPECT_EQ (view->GetPerformanceLabel().getBounds(),
                   juce::Rectangle<int> (c.width - 250, c.height - 18, 230, 16));
        EXPECT_EQ (view->GetConfirmationWindow().getWidth(), c.height / 3);
    }

    // A wide window fits at the first factor; the transport's buttons are 0.8 of it.
    view->setSize (3000, 800);
    const int s = (int) (800 * 0.14f);
    EXPECT_EQ (view->GetTransport().GetStartStopButton()->getWidth(), (int) ((float) s * 0.8f));

    // A narrower one lowers the scale.
    view->setSize (900, 800);
    EXPECT_LT (view->GetTransport().GetStartStopButton()->getWidth(), (int) ((float) s * 0.8f));
}

TEST_F (MainComponentTests, TheMidiPanelsTextsFitAtEverySize)
{
    // The text a label draws: the framework fits it into the label's area less its
    // border, squeezed at most to the minimum scale, and ends it with an ellipsis
    // when it still does not fit.
    const auto drawnText = [] (const juce::Label& label)
    {
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        const auto font = label.getFont();
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                              (float) area.getHeight(), label.getJustificationType(),
                              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                              label.getMinimumHorizontalScale());
        juce::String text;
        for (auto& glyph : glyphs)
            text += glyph.getCharacter();
        return text.removeCharacters (" ");
    };

    // 800 x 600 is the smallest window; its content is shorter by the title and menu bars.
    for (auto [width, height] : { std::pair { 800, 550 }, { 800, 600 }, { 1200, 800 }, { 3000, 1950 } })
    {
        view->setSize (width, height);
        const auto& midi = view->GetMidiActivity();

        for (const auto* label : { &midi.GetHeading(), &midi.GetInputCaption(), &midi.GetOutputCaption() })
            EXPECT_EQ (drawnText (*label), label->getText()) << width << "x" << height;
    }
}

TEST_F (MainComponentTests, ThePerformanceLineIsWrittenEveryTenthTick)
{
    view->SetMemoryFigures (12, 30);
    Tick();
    const auto first = view->GetPerformanceLabel().getText();
    EXPECT_TRUE (first.contains ("12"));
    EXPECT_TRUE (first.contains ("42"));

    view->SetMemoryFigures (13, 30);

    for (int i = 0; i < 9; ++i)
        Tick();

    EXPECT_EQ (view->GetPerformanceLabel().getText(), first);
    Tick();
    EXPECT_TRUE (view->GetPerformanceLabel().getText().contains ("43"));
}

TEST_F (MainComponentTests, TheAudioHostAndTheLooperSideReachTheView)
{
    view->SetDeviceStatus ("device");
    EXPECT_EQ (view->GetDeviceStatusLabel().getText(), "device");

    looper->PostTextMessage ("hello");
    Tick();
    EXPECT_EQ (MessageText(), "hello");

    // Gone with the view: the looper side shows nothing any more.
    hostHolder->SetView (nullptr);
    view.reset();
    EXPECT_EQ (MainComponent::Instance, nullptr);
    looper->PostTextMessage ("later");
    side->GuiTimerCallback (juce::Time (fakeNow), 0);
}

} // namespace
} // namespace Work
