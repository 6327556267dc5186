/*
 * Tests the image buttons through subclasses that draw solid squares at the current width and
 * record every Execute call. Mouse, GUI and MIDI presses are only queued. PreAudioCallback runs at
 * most one execution per block, and a later GuiTimerCallback reports it and lights a flash that is
 * still lit 180 ms after its start and ends at 181. Toggle buttons only request changes. What they
 * show comes from the state field an owner writes, and each change seen on a tick flashes in a
 * look the mode picks.
 */
#include "ui/GuiTestSupport.h"

#include "support/ScriptedDialogs.h"
#include "ui/widgets/MultipleImageButton.h"
#include "ui/widgets/SimpleImageButton.h"
#include "ui/widgets/ToggleImageButton.h"

#include <vector>

namespace Work::Testing
{
namespace
{
/** Records executions; its images are solid squares made once per size. */
class TestSimpleButton : public SimpleImageButton
{
public:
    TestSimpleButton() : SimpleImageButton ("Test button", false) {}

    // Rebuilt on every resize, as imageBuilds shows: two builds after sizing to 20 and then to 30.
    void CreateImages() override
    {
        ++imageBuilds;
        normalImage = SolidImage (juce::Colours::grey, getWidth());
        overImage = SolidImage (juce::Colours::white, getWidth());
        flashImage = SolidImage (juce::Colours::yellow, getWidth());
        // The third image is both the pressed look before the first flash and the lit look during
        // flashes.
        InstallButtonImages (*this, normalImage, overImage, flashImage);
    }

    // The time is the press's own, a GUI or MIDI time passed in, not the block's.
    void Execute (int64_t timeMs) override { executions.push_back (timeMs); }

    const juce::Image& Normal() const { return normalImage; }
    const juce::Image& Over() const { return overImage; }
    const juce::Image& Flash() const { return flashImage; }

    std::vector<int64_t> executions;
    int imageBuilds = 0;
};

class TestMultipleButton : public MultipleImageButton
{
public:
    TestMultipleButton() : MultipleImageButton ("Multiple", false) {}

    void CreateImages() override
    {
        normalImage = SolidImage (juce::Colours::grey, getWidth());
        highlightImage = SolidImage (juce::Colours::yellow, getWidth());
        // The highlight fills both the over slot and the flash slot.
        InstallButtonImages (*this, normalImage, highlightImage, highlightImage);
    }

    void ResetToDefault() override {}
    void Execute (int64_t timeMs) override { executions.push_back (timeMs); }

    const juce::Image& Normal() const { return normalImage; }
    const juce::Image& Highlight() const { return highlightImage; }

    std::vector<int64_t> executions;
};

class TestToggleButton : public ToggleImageButton
{
public:
    explicit TestToggleButton (int mode) : ToggleImageButton ("Toggle", false, false, mode) {}

    void CreateImages() override
    {
        offNormalImage = SolidImage (juce::Colours::darkgrey, getWidth());
        offOverImage = SolidImage (juce::Colours::lightgrey, getWidth());
        onNormalImage = SolidImage (juce::Colours::darkred, getWidth());
        onOverImage = SolidImage (juce::Colours::red, getWidth());
        SelectImages (false);
    }

    void Execute (int32_t kind, int64_t timeMs) override { executions.push_back ({ kind, timeMs }); }
    void ResetToDefault() override {}

    /** Which of the four images is the normal image now. */
    juce::String NormalName() const
    {
        // juce::Image equality compares the shared pixel data, so this names the exact image
        // installed, or "none".
        const auto shown = getNormalImage();

        if (shown == offNormalImage)
            return "off-normal";
        if (shown == offOverImage)
            return "off-over";
        if (shown == onNormalImage)
            return "on-normal";
        if (shown == onOverImage)
            return "on-over";
        return "none";
    }

    std::vector<std::pair<int32_t, int64_t>> executions;
};

juce::Time At (int64_t ms) { return juce::Time (ms); }

class ImageButtonTest : public GuiTest
{
};

//==============================================================================
TEST_F (ImageButtonTest, PressesFireOnMouseDownAndRunOncePerBlock)
{
    TestSimpleButton button;
    button.SetButtonSize (20, 20);
    // A button with no separate owner reports itself as owner. Its text is the display name, not
    // the component name.
    EXPECT_EQ (button.owner, &button);
    EXPECT_TRUE (button.getName().isEmpty());
    EXPECT_EQ (button.GetDisplayName(), "Test button");

    button.mouseDown (MouseDownOn (button, plainClick));
    ASSERT_TRUE (button.executions.empty()); // nothing runs before the block
    button.PreAudioCallback();
    ASSERT_EQ (button.executions.size(), 1u);

    // Several presses between two blocks, the last from MIDI: one execution with the
    // MIDI time.
    button.TriggerFromGui (100);
    button.TriggerNow();
    button.TriggerFromMidi (42);
    button.PreAudioCallback();
    ASSERT_EQ (button.executions.size(), 2u);
    EXPECT_EQ (button.executions.back(), 42);

    button.PreAudioCallback(); // an empty block runs nothing
    EXPECT_EQ (button.executions.size(), 2u);
}

TEST_F (ImageButtonTest, LearnClicksNeverFire)
{
    ScriptedDialogs dialogs;

    // Right clicks and command clicks are both learn clicks. With learn mode off they show one
    // notice, with it on they request learning, and neither queues an execution.
    for (auto mods : { rightClick, commandClick })
    {
        TestSimpleButton button;
        button.SetButtonSize (20, 20);

        button.mouseDown (MouseDownOn (button, mods)); // learn mode off: the notice
        EXPECT_EQ (dialogs.messages.size(), 1);
        EXPECT_FALSE (button.learnRequested);

        button.learnModeEnabled = true;
        button.mouseDown (MouseDownOn (button, mods));
        EXPECT_TRUE (button.learnRequested);

        button.PreAudioCallback();
        EXPECT_TRUE (button.executions.empty());
        // Cleared so that the next modifier's notice count starts from zero.
        dialogs.messages.clear();
    }

    // Toggle buttons treat a learn click the same way.
    TestToggleButton toggle (0);
    toggle.SetButtonSize (20, 20);
    toggle.learnModeEnabled = true;
    toggle.mouseDown (MouseDownOn (toggle, rightClick));
    toggle.PreAudioCallback();
    EXPECT_TRUE (toggle.learnRequested);
    EXPECT_TRUE (toggle.executions.empty());
}

TEST_F (ImageButtonTest, FlashLastsFromTheLatestExecution)
{
    TestSimpleButton button;
    button.SetButtonSize (20, 20);
    EXPECT_EQ (button.getNormalImage(), button.Normal());
    EXPECT_EQ (button.getDownImage(), button.Flash()); // pressed look until the first flash ends

    button.TriggerFromGui (1);
    button.PreAudioCallback();
    button.GuiTimerCallback (At (1000), 0); // reports the execution
    EXPECT_TRUE (button.IsLit());
    // While the button is lit, both the normal and the over image show the flash image.
    EXPECT_EQ (button.getNormalImage(), button.Flash());
    EXPECT_EQ (button.getOverImage(), button.Flash());

    // 1180 is 180 ms past the tick at 1000 that started the flash, so it is still lit; 1181 ends
    // it.
    button.GuiTimerCallback (At (1180), 0);
    EXPECT_EQ (button.getNormalImage(), button.Flash());

    button.GuiTimerCallback (At (1181), 0);
    EXPECT_FALSE (button.IsLit());
    EXPECT_EQ (button.getNormalImage(), button.Normal());
    EXPECT_EQ (button.getOverImage(), button.Over());
    // After a flash ends, the down image is the over image, no longer the flash image.
    EXPECT_EQ (button.getDownImage(), button.Over());

    // A second execution 100 ms into a flash renews it.
    button.RefreshFromCommand (At (2000));
    button.RefreshFromCommand (At (2100));
    // The flash now runs from 2100, so it ends at 2281, not at 2181.
    button.GuiTimerCallback (At (2200), 0);
    EXPECT_TRUE (button.IsLit());
    button.GuiTimerCallback (At (2280), 0);
    EXPECT_TRUE (button.IsLit());
    button.GuiTimerCallback (At (2281), 0);
    EXPECT_FALSE (button.IsLit());

    // The clock set back during a flash keeps it until 181 ms past the trigger.
    button.RefreshFromCommand (At (5000));
    // The clock is set back to 4000, before the 5000 start, and the flash is still lit, not ended
    // early.
    button.GuiTimerCallback (At (4000), 0);
    EXPECT_TRUE (button.IsLit());
    button.GuiTimerCallback (At (5100), 0);
    EXPECT_TRUE (button.IsLit());
    button.GuiTimerCallback (At (5181), 0);
    EXPECT_FALSE (button.IsLit());
}

TEST_F (ImageButtonTest, ExecutionReportedOnTheEndingTickStartsANewFlash)
{
    TestSimpleButton button;
    button.SetButtonSize (20, 20);
    button.RefreshFromCommand (At (1000));

    button.TriggerFromGui (5);
    button.PreAudioCallback();
    // The old flash from 1000 would end at 1181. The new one runs from 1200, so 1380 is still lit.
    button.GuiTimerCallback (At (1200), 0); // ends the old flash, then reports the new
    EXPECT_TRUE (button.IsLit());
    EXPECT_EQ (button.getNormalImage(), button.Flash());
    button.GuiTimerCallback (At (1380), 0);
    EXPECT_TRUE (button.IsLit());
}

TEST_F (ImageButtonTest, ResizingDuringAFlashShowsTheIdleImages)
{
    TestSimpleButton button;
    button.SetButtonSize (20, 20);
    button.RefreshFromCommand (At (1000));
    // The images are rebuilt at width 30 and the idle normal image is shown, though the flash
    // still counts and ends at 1181.
    button.SetButtonSize (30, 30);
    EXPECT_EQ (button.imageBuilds, 2);
    EXPECT_EQ (button.getWidth(), 30);
    EXPECT_EQ (button.getNormalImage(), button.Normal());
    EXPECT_EQ (button.getNormalImage().getWidth(), 30);
    EXPECT_TRUE (button.IsLit());

    button.GuiTimerCallback (At (1181), 0);
    EXPECT_FALSE (button.IsLit());
    EXPECT_EQ (button.getNormalImage(), button.Normal());
    EXPECT_EQ (button.getDownImage(), button.Over());
}

TEST_F (ImageButtonTest, MultipleImageButtonFlashesWithItsHighlight)
{
    TestMultipleButton button;
    button.SetButtonSize (20, 20);
    EXPECT_EQ (button.getNormalImage(), button.Normal());
    EXPECT_EQ (button.getOverImage(), button.Highlight());

    button.mouseDown (MouseDownOn (button, plainClick));
    button.PreAudioCallback();
    EXPECT_EQ (button.executions.size(), 1u);

    // The execution is reported here, so its flash runs from 500 and ends at 681.
    button.GuiTimerCallback (At (500), 0);
    EXPECT_EQ (button.getNormalImage(), button.Highlight());
    button.GuiTimerCallback (At (680), 0);
    EXPECT_TRUE (button.IsLit());
    button.GuiTimerCallback (At (681), 0);
    EXPECT_FALSE (button.IsLit());
    EXPECT_EQ (button.getNormalImage(), button.Normal());
    EXPECT_EQ (button.getDownImage(), button.Highlight());
}

//==============================================================================
TEST_F (ImageButtonTest, ToggleStateIsOnlyWhatTheOwnerWritesBack)
{
    TestToggleButton button (0);
    button.SetButtonSize (20, 20);

    button.mouseDown (MouseDownOn (button, plainClick));
    // A second toggle request. Each block runs one, so two blocks give two executions.
    button.Click();
    button.PreAudioCallback();
    button.PreAudioCallback();
    ASSERT_EQ (button.executions.size(), 2u);
    EXPECT_EQ (button.executions[0].first, MidiCommands::ToggleCommand::toggle);
    EXPECT_EQ (button.executions[1].first, MidiCommands::ToggleCommand::toggle);

    // The requests changed nothing the button shows.
    button.GuiTimerCallback (At (1000), 0);
    EXPECT_FALSE (button.shownState);
    EXPECT_FALSE (button.IsLit());
    EXPECT_EQ (button.NormalName(), "off-normal");

    // The owner reports the new state: shown with a flash.
    button.state = true;
    button.GuiTimerCallback (At (2000), 0);
    EXPECT_TRUE (button.shownState);
    EXPECT_TRUE (button.IsLit());
    // Mode 0 turning on flashes with the on-over image, then settles on on-normal.
    EXPECT_EQ (button.NormalName(), "on-over");
    button.GuiTimerCallback (At (2181), 0);
    EXPECT_EQ (button.NormalName(), "on-normal");
}

TEST_F (ImageButtonTest, ToggleModesChooseTheFlashLook)
{
    struct Case
    {
        int mode;
        bool turnOn;
        const char* during;
        const char* after;
    };

    // During the flash, mode 1 turning off and mode 2 turning on show their settled image, though
    // IsLit still reports a flash.
    const Case cases[] = {
        { 0, true, "on-over", "on-normal" },   { 0, false, "off-over", "off-normal" },
        { 1, true, "on-over", "on-normal" },   { 1, false, "off-normal", "off-normal" },
        { 2, true, "on-normal", "on-normal" }, { 2, false, "off-over", "off-normal" },
    };

    for (const auto& c : cases)
    {
        TestToggleButton button (c.mode);
        button.state = !c.turnOn;
        // The first tick takes over the starting state with a flash, which the tick at 1000 ends
        // before the change under test.
        button.GuiTimerCallback (At (0), 0);
        button.SetButtonSize (20, 20);
        button.GuiTimerCallback (At (1000), 0); // ends the first report's flash

        button.state = c.turnOn;
        button.GuiTimerCallback (At (2000), 0);
        EXPECT_TRUE (button.IsLit()) << c.mode << c.turnOn;
        EXPECT_EQ (button.NormalName(), c.during) << "mode " << c.mode << " on " << c.turnOn;
        // The over slot and the down slot hold the same image during a flash.
        EXPECT_EQ (button.getOverImage(), button.getDownImage());

        button.GuiTimerCallback (At (2181), 0);
        EXPECT_FALSE (button.IsLit());
        EXPECT_EQ (button.NormalName(), c.after) << "mode " << c.mode << " on " << c.turnOn;
    }
}

TEST_F (ImageButtonTest, QuickSecondChangeKeepsTheFirstLookUntilTheFlashEnds)
{
    TestToggleButton button (0);
    button.SetButtonSize (20, 20);

    button.state = true;
    button.GuiTimerCallback (At (1000), 0);
    button.state = false;
    // The change at 1050 shows in shownState at once. The first change's look stays, and the flash
    // is renewed to end at 1231, which is 1050 plus 181.
    button.GuiTimerCallback (At (1050), 0);
    EXPECT_FALSE (button.shownState);
    EXPECT_EQ (button.NormalName(), "on-over");

    button.GuiTimerCallback (At (1230), 0);
    EXPECT_EQ (button.NormalName(), "on-over");
    button.GuiTimerCallback (At (1231), 0);
    // When that flash ends, the off-normal image appears directly.
    EXPECT_EQ (button.NormalName(), "off-normal");
}

TEST_F (ImageButtonTest, ResizedToggleShowsItsCurrentState)
{
    TestToggleButton button (0);
    button.state = true;
    button.GuiTimerCallback (At (0), 0);
    // A resize during the flash from time 0 shows the on-normal image at the new width.
    button.SetButtonSize (24, 24);
    EXPECT_EQ (button.NormalName(), "on-normal");
    EXPECT_EQ (button.getNormalImage().getWidth(), 24);
}

TEST_F (ImageButtonTest, ToggleTakesOneEventPerBlockMidiFirst)
{
    TestToggleButton button (0);
    // Queued in this order: a GUI click, a MIDI toggle at time 7, then control changes with values
    // 64 and 63.
    button.Click();
    button.ToggleFromMidi (7);
    button.ControlChangeFromMidi (8, 64);
    button.ControlChangeFromMidi (9, 63);

    std::vector<int32_t> kinds;

    for (int block = 0; block < 5; ++block)
    {
        const auto before = button.executions.size();
        button.PreAudioCallback();
        // At most one event runs per block; the fifth block finds the queue empty.
        ASSERT_LE (button.executions.size(), before + 1);

        if (button.executions.size() > before)
            kinds.push_back (button.executions.back().first);
    }

    // The MIDI events run first in arrival order: the toggle as kind 2, then kinds 1 and 0 for the
    // values 64 and 63. The GUI click runs last.
    EXPECT_EQ (kinds, (std::vector<int32_t> { 2, 1, 0, 2 }));
    EXPECT_EQ (button.executions[0].second, 7);
}
} // namespace
} // namespace Work::Testing
