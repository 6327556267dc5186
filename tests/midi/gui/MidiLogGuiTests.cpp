/*
 * Tests for the MIDI log window. While the window is shown, it holds the manager's dispatch back
 * and captures incoming messages instead, taking one per timer tick, and the manager reports the
 * held messages to a notice client. Hiding the window lets dispatch run again. The fixture
 * registers one listener of each kind plus a second command, points the manager at a
 * NoticeCounter, and builds a hidden window whose log is handed the manager. Ticks are run by
 * calling timerCallback directly, so each test decides when queued messages are taken. Other tests
 * cover the filter list shared with the ignore list, learning bindings, drawing under another look
 * and feel, and windows made while MIDI arrives from another thread.
 */
#include "midi/gui/MidiWindowFixture.h"
#include "midi/gui/AddMidiFilterComponent.h"
#include "midi/gui/MidiFilterComponent.h"
#include "midi/gui/MidiLogWindow.h"
#include "midi/gui/MidiWindowTexts.h"

#include <thread>

namespace Work::MidiCommands::Testing
{
namespace
{
using Work::Testing::RecordingDialogs;
using Work::Testing::ScriptedModalRunner;
using Work::Testing::testColours;

// Counts the messages the manager reports while its dispatch is held. The count is atomic because
// MIDI may also be delivered from a second thread.
struct NoticeCounter : MidiGuiManager::MidiCallbackDisablerMessageClient
{
    void MidiMessageWhileDisabled() override { ++notices; }
    std::atomic<int> notices { 0 };
};

/** A dispatch manager on two fake inputs, with a MIDI log window over it, hidden. */
class MidiLogTest : public ManagerFixture
{
protected:
    MidiLogTest()
    {
        manager->SetDisabledMessageClient (&notices);
        manager->RegisterCommandListener (&play);
        manager->RegisterCommandListener (&stop);
        manager->RegisterControlChangeListener (&volume);
        manager->RegisterToggleListener (&mute);
        window = MakeWindow();
    }

    // The window is destroyed while the notice client is still set. The client is cleared
    // afterwards, before the NoticeCounter member itself goes.
    ~MidiLogTest() override
    {
        window.reset();
        manager->SetDisabledMessageClient (nullptr);
    }

    // Builds a hidden window on the fake inputs and then hands its log the manager. Tests also use
    // it for extra windows next to the fixture's own.
    std::unique_ptr<MidiLogWindow> MakeWindow()
    {
        auto w = std::make_unique<MidiLogWindow> ("MIDI", &callbackManager, testColours);
        w->GetLogComponent().SetMidiGuiManager (manager.get());
        return w;
    }

    MidiLogComponent& Log() { return window->GetLogComponent(); }
    // Runs one timer step by hand. Each step takes at most one pending message or one pending
    // learn target.
    void Tick() { Log().timerCallback(); }

    // Trims the trailing newline before splitting, so a log with nothing added gives exactly one
    // line, the introduction.
    juce::StringArray Lines()
    {
        juce::StringArray lines;
        lines.addLines (Log().GetLogText().trimEnd());
        return lines;
    }

    static juce::String Intro() { return MidiWindowTexts::LogIntroduction(); }

    NoticeCounter notices;
    RecordingCommandListener play { "Play" }, stop { "Stop" };
    RecordingSlider volume { "Volume 1" };
    RecordingToggleListener mute { "Mute 1", false, true };
    std::unique_ptr<MidiLogWindow> window;
};

TEST_F (MidiLogTest, ShowingHoldsDispatchOutAndCapturesHidingReverses)
{
    manager->AddCommandAssociation (note60, &play, false);
    ASSERT_EQ (Lines(), juce::StringArray (Intro()));

    // While the window is hidden, the note is dispatched to Play and the log stays at its
    // introduction.
    Send (Note (60), 1000); // hidden: dispatched, not captured
    Tick();
    EXPECT_EQ (play.triggers.size(), 1u);
    EXPECT_EQ (Lines().size(), 1);

    window->setVisible (true);
    // Once the window is shown, the note on is captured instead of dispatched. The note off adds
    // no line, yet both held messages raise a notice, giving 2.
    Send (Note (60, 100, 4), 1500); // shown: captured, not dispatched, notice instead
    Send (juce::MidiMessage::noteOff (1, 60), 1510);
    Tick();
    EXPECT_EQ (play.triggers.size(), 1u);
    EXPECT_EQ (notices.notices.load(), 2);
    // The timestamp 1500 is shown in seconds, as 1.5.
    EXPECT_EQ (Lines(), (juce::StringArray { Intro(), "(1.5) \tChannel 3: Note 60" }));

    // Hiding gives dispatch back: Play fires a second time, and no line is added.
    window->setVisible (false);
    Send (Note (60), 2000);
    Tick();
    EXPECT_EQ (play.triggers.size(), 2u);
    EXPECT_EQ (Lines().size(), 2);
}

TEST_F (MidiLogTest, OneMessagePerTickTheOldestAndTheRestIsDropped)
{
    window->setVisible (true);
    Send (Controller (7, 99, 2), 1234);
    Send (Note (61), 1235);
    Send (juce::MidiMessage::programChange (1, 5), 1236);
    // Three messages and two ticks still make only one line. The first tick logs the oldest
    // message and drops the other two, so the second tick finds nothing.
    Tick();
    Tick();

    EXPECT_EQ (Lines(), (juce::StringArray { Intro(), "(1.234) \tChannel 1: Controller 7=99" }));
}

TEST_F (MidiLogTest, MessagesThatCannotBeBoundProduceNoLine)
{
    window->setVisible (true);

    const juce::uint8 sysex[] = { 0x7E, 0x7F, 0x09, 0x01 };
    // SysEx, note off, a note with velocity 0, pitch wheel and clock cannot be turned into keys,
    // so none of them adds a line.
    const juce::MidiMessage unbindable[] = {
        juce::MidiMessage::createSysExMessage (sysex, 4), juce::MidiMessage::noteOff (1, 60), Note (60, 0),
        juce::MidiMessage::pitchWheel (1, 100),           juce::MidiMessage::midiClock(),
    };

    for (const auto& message : unbindable)
    {
        Send (message, 1000);
        Tick();
    }

    EXPECT_EQ (Lines().size(), 1);
}

TEST_F (MidiLogTest, TheFilterListComesFromTheIgnoreListAndHidesMatchingMessages)
{
    // A window built after the ignore list is set takes that list as its filter and marks its
    // filter button. The fixture's window, built earlier, keeps the plain button colour.
    manager->SetIgnoreList ({ cc7v0 });
    auto fresh = MakeWindow();
    fresh->setVisible (true);
    auto& log = fresh->GetLogComponent();

    EXPECT_EQ (log.GetFilterList(), juce::Array<int> ({ cc7v0 }));
    EXPECT_EQ (log.GetFilterButton().findColour (juce::TextButton::buttonColourId), attentionColour);
    EXPECT_EQ (Log().GetFilterButton().findColour (juce::TextButton::buttonColourId), testColours.button);

    // Controller 7 matches the ignored cc7v0 key even with value 99, so it is hidden, while
    // controller 8 is logged.
    Send (Controller (7, 99, 5), 1000);
    log.timerCallback();
    Send (Controller (8, 99, 5), 1000);
    log.timerCallback();

    juce::StringArray lines;
    lines.addLines (log.GetLogText().trimEnd());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[1].endsWith ("Controller 8=99"));
}

TEST_F (MidiLogTest, TheLogKeepsTwentyEightLinesDroppingTheIntroductionFirst)
{
    window->setVisible (true);

    // The introduction plus 28 messages would make 29 lines, one over the limit, so the
    // introduction is the line that is dropped.
    for (int i = 1; i <= 28; ++i)
    {
        Send (Controller (1, i), 1000 + i);
        Tick();
    }

    const auto lines = Lines();
    ASSERT_EQ (lines.size(), 28);
    EXPECT_NE (lines[0], Intro());
    EXPECT_TRUE (lines[0].endsWith ("Controller 1=1"));
    EXPECT_TRUE (lines[27].endsWith ("Controller 1=28"));
}

/** Pixels of the log view, in a picture of the log component, much nearer the log's
    text colour than its background colour. */
int CountTextPixels (MidiLogComponent& log)
{
    auto& view = log.GetLogView();
    // The picture covers only the log view's area of the component.
    const auto image = log.createComponentSnapshot (view.getBounds());
    const auto text = view.findColour (juce::TextEditor::textColourId);
    const auto background = view.findColour (juce::TextEditor::backgroundColourId);
    // The distance is the sum of the absolute red, green and blue differences, so it runs from 0
    // to 765.
    auto distance = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
               std::abs (a.getBlue() - b.getBlue());
    };

    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // A pixel counts as text when four times its distance to the text colour is still
            // below its distance to the background. For example, distances 10 and 50 count, since
            // 40 < 50, while 20 and 50 do not, since 80 > 50.
            count += distance (pixel, text) * 4 < distance (pixel, background) ? 1 : 0;
        }

    return count;
}

TEST_F (MidiLogTest, TheIntroductionAndEveryLineAreDrawnInTheTextColourWhateverTheLookAndFeel)
{
    // The main window builds the log before the program's own look and feel is the
    // default, and builds it again afterwards: both logs must show their text.
    juce::LookAndFeel_V2 programLook;
    // The fixture's log was built under the default look and feel, and the rebuilt one is built
    // under V2. The guard resets the default on any exit from the test.
    juce::LookAndFeel::setDefaultLookAndFeel (&programLook);
    const auto restore = juce::ScopeGuard { [] { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); } };
    auto rebuilt = MakeWindow();

    for (auto* log : { &Log(), &rebuilt->GetLogComponent() })
    {
        auto& view = log->GetLogView();
        const auto text = view.findColour (juce::TextEditor::textColourId);
        const auto background = view.findColour (juce::TextEditor::backgroundColourId);
        // The text and background brightness must differ by more than half of their 0 to 1 range.
        EXPECT_GT (std::abs (text.getPerceivedBrightness() - background.getPerceivedBrightness()), 0.5f);

        const int introduction = CountTextPixels (*log);
        // The introduction alone must give more than 40 text pixels, and one logged line must add
        // more than 40 on top of that.
        EXPECT_GT (introduction, 40);

        // Capture is switched on directly for each log and off again before the next, so the
        // message goes to the log under test.
        log->EnableCapture();
        Send (Controller (7, 100), 1000);
        log->timerCallback();
        EXPECT_GT (CountTextPixels (*log), introduction + 40);
        log->DisableCapture();
    }
}

TEST_F (MidiLogTest, LearningBindsTheNextMessageAndEnds)
{
    // The target is taken over on the next tick even while the window is hidden, and the
    // highlighted status names the listener.
    Log().SetCommandLearnTarget (&play);
    Tick(); // taken over while still hidden
    EXPECT_TRUE (Log().IsLearning());
    EXPECT_TRUE (Log().IsStatusHighlighted());
    EXPECT_TRUE (Log().GetStatusText().contains ("Play"));

    window->setVisible (true);
    Send (Controller (20, 100), 1000);
    Tick();

    // A command binds the full key including its value, here cc20v100.
    EXPECT_EQ (manager->GetCommandKeys (&play), juce::Array<int> ({ cc20v100 }));
    EXPECT_FALSE (Log().IsLearning());
    EXPECT_FALSE (Log().IsStatusHighlighted());
    EXPECT_EQ (Log().GetStatusText(), "Learnt Controller 20=100 for Play.");

    // Learning has ended, so note 61 only adds a line: the introduction, the learnt message and
    // note 61 make three.
    Send (Note (61), 1100);
    Tick();
    EXPECT_EQ (manager->GetCommandKeys (&play).size(), 1);
    EXPECT_EQ (Lines().size(), 3);
}

TEST_F (MidiLogTest, EachKindLearnsThroughItsOwnAssignment)
{
    window->setVisible (true);

    // A controller target binds the controller without its value, stored as cc20v0, and the status
    // text leaves the value out too.
    Log().SetControlChangeLearnTarget (&volume);
    Tick();
    EXPECT_TRUE (Log().GetStatusText().contains ("Volume 1"));
    Send (Controller (20, 100), 1000);
    Tick();
    EXPECT_EQ (manager->GetControlChangeKeys (&volume), juce::Array<int> ({ cc20v0 }));
    EXPECT_EQ (Log().GetStatusText(), "Learnt Controller 20 for Volume 1.");

    Log().SetToggleLearnTarget (&mute);
    Tick();
    // A toggle also drops the value, so controller 7 at 127 is bound as cc7v0.
    Send (Controller (7, 127), 1100);
    Tick();
    EXPECT_EQ (manager->GetToggleKeys (&mute), juce::Array<int> ({ cc7v0 }));
}

TEST_F (MidiLogTest, PendingTargetsAreTakenOverOnePerTickTheLatestWinning)
{
    window->setVisible (true);
    // Both targets are set before any tick. The first tick takes Play, the second replaces it with
    // Mute 1, and only Mute 1 gets the note.
    Log().SetCommandLearnTarget (&play);
    Log().SetToggleLearnTarget (&mute);

    Tick();
    EXPECT_TRUE (Log().GetStatusText().contains ("Play"));
    Tick();
    EXPECT_TRUE (Log().GetStatusText().contains ("Mute 1"));

    Send (Note (64), 1000);
    Tick();
    EXPECT_TRUE (manager->GetCommandKeys (&play).isEmpty());
    EXPECT_EQ (manager->GetToggleKeys (&mute), juce::Array<int> ({ note64 }));
}

TEST_F (MidiLogTest, ARefusedKeyShowsTheErrorAndKeepsTheTarget)
{
    RecordingDialogs dialogs;
    // Note 60 is already bound to Play, so learning it for Stop is refused with a box that names
    // Play. The prompt and the highlight stay, and the next note binds.
    manager->AddCommandAssociation (note60, &play, true);
    Log().SetCommandLearnTarget (&stop);
    window->setVisible (true);
    Tick();
    const auto prompt = Log().GetStatusText();

    Send (Note (60), 1000);
    Tick();
    ASSERT_EQ (dialogs.messages.size(), 1);
    EXPECT_TRUE (dialogs.messages[0].contains ("Play"));
    EXPECT_EQ (Log().GetStatusText(), prompt);
    EXPECT_TRUE (Log().IsStatusHighlighted());
    EXPECT_EQ (Lines().size(), 2); // the refused message is still logged

    Send (Note (61), 1100);
    Tick();
    EXPECT_EQ (manager->GetCommandKeys (&stop), juce::Array<int> ({ note61 }));
    EXPECT_EQ (dialogs.messages.size(), 1);
}

TEST_F (MidiLogTest, TicksWhileTheErrorIsShownDoNothing)
{
    RecordingDialogs dialogs;
    manager->AddCommandAssociation (note60, &play, true);
    Log().SetCommandLearnTarget (&stop);
    window->setVisible (true);
    Tick();

    // Messages and ticks that happen while the box is open must do nothing: no second box, no new
    // line and no binding.
    dialogs.whileShown = [this]
    {
        // The box's modal loop keeps the log's timer running.
        Send (Note (60), 1001);
        Tick();
        Send (Note (62), 1002);
        Tick();
    };
    Send (Note (60), 1000);
    Tick();

    EXPECT_EQ (dialogs.messages.size(), 1);
    EXPECT_EQ (Lines().size(), 2);
    EXPECT_TRUE (manager->GetCommandKeys (&stop).isEmpty());

    dialogs.whileShown = nullptr;
    Tick(); // what arrived while the box was open was dropped after it
    EXPECT_EQ (Lines().size(), 2);
}

TEST_F (MidiLogTest, ClosingTheWindowCancelsLearning)
{
    // The loop runs twice: once closing with the close button and once with Escape, where
    // keyPressed is expected to return false.
    for (int way = 0; way < 2; ++way)
    {
        Log().SetCommandLearnTarget (&play);
        window->setVisible (true);
        Tick();
        ASSERT_TRUE (Log().IsLearning());

        if (way == 0)
            window->closeButtonPressed();
        else
            EXPECT_FALSE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

        EXPECT_FALSE (window->IsShown());
        EXPECT_FALSE (Log().IsLearning());
        // Closing clears the status text along with the target, so a note sent after reopening
        // stays unbound.
        EXPECT_TRUE (Log().GetStatusText().isEmpty());
    }

    window->setVisible (true);
    Send (Note (60), 1000);
    Tick();
    EXPECT_TRUE (manager->GetCommandKeys (&play).isEmpty());
}

TEST_F (MidiLogTest, APausedCaptureStaysPausedAcrossHidingAndShowing)
{
    window->setVisible (true);
    // Clicking the capture button pauses capture. The pause survives hiding and showing, the
    // button shows the attention colour, and a second click resumes capture.
    Log().buttonClicked (&Log().GetCaptureButton());
    ASSERT_TRUE (Log().IsCapturePaused());

    window->setVisible (false);
    window->setVisible (true);
    EXPECT_TRUE (Log().IsCapturePaused());
    EXPECT_EQ (Log().GetCaptureButton().findColour (juce::TextButton::buttonColourId), attentionColour);

    Send (Note (60), 1000);
    Tick();
    EXPECT_EQ (Lines().size(), 1);

    Log().buttonClicked (&Log().GetCaptureButton());
    EXPECT_EQ (Log().GetCaptureButton().findColour (juce::TextButton::buttonColourId), testColours.button);
    Send (Note (60), 1100);
    Tick();
    EXPECT_EQ (Lines().size(), 2);
}

TEST_F (MidiLogTest, DeletingAShownWindowLetsDispatchRunAgain)
{
    manager->AddCommandAssociation (note60, &play, false);
    window->setVisible (true);
    // Destroying a window that is still shown must give dispatch back: the note reaches Play, and
    // the manager gets no notice.
    window.reset();

    Send (Note (60), 1000);
    EXPECT_EQ (play.triggers.size(), 1u);
    EXPECT_EQ (notices.notices.load(), 0);
    EXPECT_EQ (callbackManager.GetNumItems(), 1); // only the manager is left on the inputs
}

TEST_F (MidiLogTest, HidingReleasesTheDispatchThatShowingHeld)
{
    manager->AddCommandAssociation (note60, &play, false);
    auto early = std::make_unique<MidiLogWindow> ("MIDI", &callbackManager, testColours);
    early->setVisible (true); // shown before it knows the manager: nothing is held
    early->GetLogComponent().SetMidiGuiManager (manager.get());
    // Hiding releases only what showing held. Nothing was held here, so dispatch still reaches
    // Play.
    early->setVisible (false);

    Send (Note (60), 1000);
    EXPECT_EQ (play.triggers.size(), 1u);
}

TEST_F (MidiLogTest, WindowsComeAndGoWhileMidiArrives)
{
    std::atomic<bool> stop { false };
    std::atomic<int> delivered { 0 };
    // A second thread delivers notes alternately to the two inputs while 40 windows are built,
    // shown, ticked and destroyed, half of them hidden first. Afterwards the inputs are back to
    // two items, as with just the manager and the fixture's window.
    std::thread midiThread (
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
                delivered += hub.Deliver (i % 2 == 0 ? "in-1" : "in-2", Note (60 + i % 8));
        });

    for (int round = 0; round < 40; ++round)
    {
        auto another = MakeWindow();
        another->setVisible (true);
        another->GetLogComponent().timerCallback();

        if (round % 2 == 0)
            another->setVisible (false);
    }

    stop = true;
    midiThread.join();
    EXPECT_GT (delivered.load(), 0);
    EXPECT_EQ (callbackManager.GetNumItems(), 2);
}

TEST_F (MidiLogTest, TheFilterEditorEditsTheListAndHandsItToTheManager)
{
    ScriptedModalRunner runner;
    RecordingDialogs dialogs;
    window->setVisible (true);

    // One script serves both dialogs. In the editor, it sends a note and adds twice; each add
    // opens the adder, which starts on control changes, so only the number is set to cc7v0. The
    // second add is refused.
    runner.onDialog = [&] (juce::Component& content)
    {
        if (auto* editor = dynamic_cast<MidiFilterComponent*> (&content))
        {
            // The capture is held out while the editor is open.
            Send (Note (70), 1000);
            editor->AddEntry();
            editor->AddEntry(); // the same message again: refused with a message
        }
        else if (auto* adder = dynamic_cast<AddMidiFilterComponent*> (&content))
        {
            adder->GetNumberBox().setSelectedId (cc7v0, juce::dontSendNotification);
            adder->buttonClicked (&adder->GetConfirmButton());
        }
    };

    // The runner runs the filter dialog synchronously. Afterwards the log has passed its filter
    // list to the manager's ignore list and marked its button.
    Log().buttonClicked (&Log().GetFilterButton());
    Tick();

    EXPECT_EQ (runner.dialogTitles,
               (juce::StringArray { MidiWindowTexts::FilterDialogTitle(), MidiWindowTexts::AddFilterTitle(),
                                    MidiWindowTexts::AddFilterTitle() }));
    EXPECT_EQ (runner.dialogBackgrounds[0], testColours.windowBackground);
    // The note sent while the editor was open stays unlogged even after the tick.
    EXPECT_EQ (Lines().size(), 1);
    EXPECT_EQ (Log().GetFilterList(), juce::Array<int> ({ cc7v0 }));
    EXPECT_EQ (dialogs.messages.size(), 1);
    EXPECT_EQ (manager->GetIgnoreList(), Log().GetFilterList());
    EXPECT_EQ (Log().GetFilterButton().findColour (juce::TextButton::buttonColourId), attentionColour);

    // Controller 7 on another channel and with another value is now hidden.
    Send (Controller (7, 5, 9), 1100);
    Tick();
    EXPECT_EQ (Lines().size(), 1);

    // Emptied in the editor: the button returns to its colour and nothing is ignored.
    runner.menuResult = 1;
    runner.onDialog = [&] (juce::Component& content)
    {
        auto& editor = dynamic_cast<MidiFilterComponent&> (content);
        // A right click on the only row with menuResult 1 removes it, leaving an empty list.
        editor.HandleCellClick (0, juce::ModifierKeys::rightButtonModifier);
    };
    Log().buttonClicked (&Log().GetFilterButton());

    EXPECT_TRUE (Log().GetFilterList().isEmpty());
    EXPECT_TRUE (manager->GetIgnoreList().isEmpty());
    EXPECT_EQ (Log().GetFilterButton().findColour (juce::TextButton::buttonColourId), testColours.button);
    Send (Controller (7, 5, 9), 1200);
    Tick();
    EXPECT_EQ (Lines().size(), 2);
}

TEST_F (MidiLogTest, TheFrameworkDialogClosesAndKeepsTheList)
{
    window->setVisible (true);
    bool sawDialog = false;

    // No scripted runner is installed, so the framework's own dialog window opens. The queued call
    // checks that the modal component is a DialogWindow and closes it with result 0.
    juce::MessageManager::callAsync (
        [&]
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
            {
                sawDialog = dynamic_cast<juce::DialogWindow*> (modal) != nullptr;
                modal->exitModalState (0);
            }
        });
    Log().buttonClicked (&Log().GetFilterButton());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_TRUE (sawDialog);
    // Closing without any edit leaves the filter list empty and no modal component behind.
    EXPECT_TRUE (Log().GetFilterList().isEmpty());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}
} // namespace
} // namespace Work::MidiCommands::Testing
