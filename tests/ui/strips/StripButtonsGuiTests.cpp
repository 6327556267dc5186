/*
 * Drives the strip buttons against a real looper with two inputs and eight loop outputs. Each
 * Block runs the listed widgets' pre-audio actions on a thread marked as the audio callback, then
 * processes one 480-sample block. Commands posted in one block therefore take effect when a later
 * block runs. Further tests check a punch-in button arming its strip, the bus selector labels and
 * flags, and the colours of the button images.
 */
#include "ui/GuiTestSupport.h"

#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/EngineSettings.h"
#include "engine/loops/Part.h"
#include "engine/looper/TornavelLooper.h"
#include "support/DataPoolFixture.h"
#include "ui/look/ColourScheme.h"
#include "ui/strips/StripButtons.h"

#include <vector>

namespace Work::Testing
{
namespace
{
/** Buttons wired to a real looper: their actions run as the audio callback runs them,
    and the looper executes the posted commands in the next block. */
class StripButtonTest : public GuiTest
{
protected:
    // The looper is built after the base setup and destroyed before the base teardown.
    void SetUp() override
    {
        GuiTest::SetUp();
        looper = std::make_unique<TornavelLooper> (2, 8, false, settings);
    }

    void TearDown() override
    {
        looper.reset();
        GuiTest::TearDown();
    }

    /** One audio block: the widgets' pre-audio actions, then the looper. */
    void Block (std::initializer_list<PreAudioCallbackClient*> widgets)
    {
        // Held for the whole block, so both the widgets' pre-audio actions and Process run as the
        // audio callback.
        const ScopedAudioCallbackThread audioThread;

        for (auto* widget : widgets)
            widget->PreAudioCallback();

        // 480 samples at 48 kHz make a 10 ms block, which is why blockTime steps by 10.
        std::vector<float> input (480, 0.25f);
        std::vector<std::vector<float>> outputs (8, std::vector<float> (480));
        // Both input channels read the same constant 0.25 buffer.
        const float* inputs[] = { input.data(), input.data() };
        float* loopOutputs[8];

        for (int i = 0; i < 8; ++i)
            loopOutputs[i] = outputs[(size_t) i].data();

        blockTime += 10;
        AudioTimeInfo info;
        info.blockTimeMs = blockTime;
        info.sampleRate = 48000.0f;
        looper->Process (inputs, loopOutputs, 480, &info);
    }

    // 8 << 20 bytes, that is 8 MiB, for the scoped data pool.
    ScopedDataPool pool { 8u << 20 };
    EngineSettings settings;
    std::unique_ptr<TornavelLooper> looper;
    // Starts at 1000 ms; each Block adds 10 before passing it as the block time.
    int64_t blockTime = 1000;
};

TEST_F (StripButtonTest, MuteAndSoloPostTheRequestedKind)
{
    MuteButton mute ("Mute 4", 3);
    SoloButton solo ("Solo 3", 2);

    // One press comes from a click and one from MIDI. The first block posts both, and the empty
    // second block lets the looper execute them.
    mute.Click();
    solo.ToggleFromMidi (blockTime);
    Block ({ &mute, &solo });
    Block ({});
    EXPECT_EQ (looper->GetMuteMask(), 1u << 3);
    EXPECT_EQ (looper->GetSoloMask(), 1u << 2);

    // A following controller: value 63 asks for off, whatever the current state.
    mute.ControlChangeFromMidi (blockTime, 63);
    // Mute is already on and gets 63 twice: both ask for off, so it ends off rather than toggling
    // back on. Solo's 64 leaves it on.
    mute.ControlChangeFromMidi (blockTime, 63);
    solo.ControlChangeFromMidi (blockTime, 64);
    Block ({ &mute, &solo });
    Block ({ &mute, &solo });
    Block ({});
    EXPECT_EQ (looper->GetMuteMask(), 0u);
    EXPECT_EQ (looper->GetSoloMask(), 1u << 2);
}

TEST_F (StripButtonTest, PunchInSendsItsOwnInputWhateverTheKind)
{
    PunchInOutButton punch ("Record 2", nullptr, 1, 1, 0); // input 2, mono

    punch.SetFromGui (MidiCommands::ToggleCommand::off); // the kind is not passed on
    Block ({ &punch });

    // Five more blocks give the looper time to start recording the main loop.
    for (int i = 0; i < 5; ++i)
        Block ({});

    EXPECT_TRUE (looper->GetCurrentPart().IsMainLoopRecording());

    uint32_t recordingInputs = 0;

    // Drains every pending snapshot and keeps the last one's recording-inputs word.
    while (auto* snapshot = looper->GetNextSnapshot())
        recordingInputs = snapshot->words[TornavelLooper::SnapshotRecordingInputs];

    // Bit 1 is the button's own input, even though off was requested.
    EXPECT_EQ (recordingInputs, 1u << 1);
}

TEST_F (StripButtonTest, DirectionButtonsMoveTheirCursor)
{
    DirectionCursorButton forward ("Cursor right", 1, nullptr, 0);
    DirectionCursorButton backward ("Cursor left", 0, nullptr, 0);
    // The cursor word is read before any press, for comparison after the forward and backward
    // moves.
    const auto start = looper->GetCursors().Get();

    forward.TriggerFromGui (blockTime);
    Block ({ &forward });
    Block ({});
    const auto moved = looper->GetCursors().Get();
    EXPECT_NE (moved, start);

    backward.TriggerFromMidi (blockTime);
    Block ({ &backward });
    Block ({});
    // One step forward and one back restore the starting word.
    EXPECT_EQ (looper->GetCursors().Get(), start);
}

TEST_F (StripButtonTest, ActionsWithoutALooperDoNothing)
{
    // With the looper destroyed, the pending click's pre-audio action must still return.
    looper.reset();
    MuteButton mute ("Mute 1", 0);
    mute.Click();
    const ScopedAudioCallbackThread audioThread;
    mute.PreAudioCallback(); // must not crash
    SUCCEED();
}

//==============================================================================
class FakeStrip : public ArmedMarkOwner
{
public:
    // Records every SetArmed call in order, so a repeated or missing update shows in the vector.
    void SetArmed (bool on) override { armed.push_back (on); }
    std::vector<bool> armed;
};

TEST_F (StripButtonTest, PunchInLightsTheStripsArmedMarkWithTheButton)
{
    FakeStrip strip;
    PunchInOutButton punch ("Record 1", &strip, 0, 2, 0);
    punch.SetButtonSize (30, 30);

    punch.state = true; // written back by the looper's user-interface side
    // The state is set directly, as the looper's side would set it; the tick then lights the
    // button and arms the strip.
    punch.GuiTimerCallback (juce::Time (100), 0);
    EXPECT_EQ (strip.armed, std::vector<bool> { true });
    EXPECT_TRUE (punch.IsLit());

    punch.GuiTimerCallback (juce::Time (115), 0); // no change: no refresh
    punch.state = false;
    // At time 400 the cleared state reaches the strip, which has seen exactly one true and then
    // one false.
    punch.GuiTimerCallback (juce::Time (400), 0);
    EXPECT_EQ (strip.armed, (std::vector<bool> { true, false }));
}

TEST_F (StripButtonTest, BusSelectorLabelsOnlyTheFirstFourBuses)
{
    for (int bus = 0; bus < 4; ++bus)
    {
        MixBusSelectorButton selector ("Bus", 0, bus);
        EXPECT_TRUE (selector.GetLabelText().isNotEmpty());
        EXPECT_LE (selector.GetLabelText().length(), 3);
    }

    MixBusSelectorButton beyond ("Bus", 0, 4);
    EXPECT_TRUE (beyond.GetLabelText().isEmpty());
    // Sizing makes the images draw, which must work with an empty label.
    beyond.SetButtonSize (30, 30); // draws without a text

    // Bus selectors are shareable and never follow a controller's value.
    EXPECT_TRUE (beyond.shareable);
    EXPECT_FALSE (beyond.controlChangeFollowsValue);
    EXPECT_EQ (beyond.GetMode(), 1);
}

TEST_F (StripButtonTest, ImagesFrameInNormalOrHighlightColour)
{
    MuteButton mute ("Mute", 0);
    SoloButton solo ("Solo", 0);
    ToMainButton toMain ("Main", 1);
    MixBusSelectorButton bus ("Bus", 0, 1);
    PunchInOutButton punch ("Record", nullptr, 0, 2, 0);
    DirectionCursorButton direction ("Right", 1, nullptr, 0);

    const auto normal = SchemeColour (ColourScheme::normal);
    const auto highlight = SchemeColour (ColourScheme::highlight);
    const auto background = SchemeColour (ColourScheme::background);

    // Only the toggle buttons are checked here; the direction button is checked separately below.
    for (juce::ImageButton* button : std::initializer_list<juce::ImageButton*> { &mute, &solo, &toMain, &bus, &punch })
    {
        auto* toggle = dynamic_cast<ToggleImageButton*> (button);
        // Sizing builds the 40 x 40 images that the pixel checks read.
        toggle->SetButtonSize (40, 40);
        const auto idle = button->getNormalImage();
        const auto over = button->getOverImage();
        ASSERT_EQ (idle.getWidth(), 40);
        EXPECT_EQ (idle.getPixelAt (1, 20), normal);      // the frame's left edge
        EXPECT_EQ (over.getPixelAt (1, 20), highlight);   // hover frame
        EXPECT_EQ (idle.getPixelAt (0, 0), background);   // outside the rounded corner
        EXPECT_NE (idle.getPixelAt (12, 12), background); // the body

        toggle->state = true;
        // After the state is set, two ticks 1000 ms apart leave the normal image's body different
        // from the idle one.
        toggle->GuiTimerCallback (juce::Time (0), 0);
        toggle->GuiTimerCallback (juce::Time (1000), 0);
        EXPECT_NE (button->getNormalImage().getPixelAt (12, 12), idle.getPixelAt (12, 12)); // lit body
    }

    // The direction button draws its frame and arrow in the normal colour, and its down image in
    // the highlight colour.
    direction.SetButtonSize (40, 40);
    EXPECT_EQ (direction.getNormalImage().getPixelAt (1, 20), normal);
    EXPECT_EQ (direction.getNormalImage().getPixelAt (20, 20), normal); // the arrow's shaft
    EXPECT_EQ (direction.getOverImage().getPixelAt (1, 20), highlight);
    EXPECT_EQ (direction.getDownImage().getPixelAt (20, 20), highlight); // flash: arrow lit too
}
} // namespace
} // namespace Work::Testing
