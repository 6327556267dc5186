/*
 * Tests how the MIDI sliders split their pending, applied and shown values. MIDI, mouse and reset
 * write the pending value, and PreAudioCallback applies the latest one to the target once per
 * block. The timer tick copies the pending value into the slider. The slider's own value change
 * then comes back through asynchronous notifications, which must not overwrite a newer pending
 * value. Mouse presses change nothing and show a notice.
 */
#include "ui/GuiTestSupport.h"

#include "support/ScriptedDialogs.h"
#include "ui/widgets/MidiSlider.h"

namespace Work::Testing
{
namespace
{
class MidiSliderTest : public GuiTest
{
protected:
    void Tick() { slider.GuiTimerCallback (juce::Time (0), 0); }

    /** Delivers pending asynchronous notifications. */
    static void DispatchMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    ControlChangeVolumeListener mixerVolume;
    VolumeSlider slider { "Volume 1", true };
};

TEST_F (MidiSliderTest, StartsAtZeroAndShowsTheDefaultFromTheFirstTick)
{
    EXPECT_EQ (slider.getValue(), 0.0);
    // Before the first tick shows it, the pending value holds the default, 127 for volume; a pan
    // slider's default is 64.
    EXPECT_EQ (slider.GetPendingValue(), 127);
    EXPECT_EQ (slider.owner, &slider);
    EXPECT_TRUE (slider.getName().isEmpty());
    EXPECT_EQ (slider.getMaximum(), 127.0);

    Tick();
    EXPECT_EQ (slider.getValue(), 127.0);
    // The notification of the tick's own change leaves the pending value as it is.
    DispatchMessages();
    EXPECT_EQ (slider.GetPendingValue(), 127);

    PanOrBalanceSlider pan ("Pan 1", true);
    pan.GuiTimerCallback (juce::Time (0), 0);
    EXPECT_EQ (pan.getValue(), 64.0);
}

TEST_F (MidiSliderTest, ControlChangesReachTheTargetOncePerBlockAndTheSliderOnTheTick)
{
    slider.SetTarget (&mixerVolume);
    // Set away from the slider's default, so that an apply without a change would show.
    mixerVolume.SetVolume (1);

    slider.PreAudioCallback(); // nothing changed: nothing applied
    EXPECT_EQ (mixerVolume.GetVolume(), 1);

    slider.SetValueFromMidi (90);
    slider.SetValueFromMidi (80);
    slider.SetValueFromMidi (100); // several in one block: only the last is applied
    slider.PreAudioCallback();
    EXPECT_EQ (slider.GetAppliedValue(), 100);
    EXPECT_EQ (mixerVolume.GetVolume(), 100);

    Tick();
    EXPECT_EQ (slider.getValue(), 100.0);
}

TEST_F (MidiSliderTest, ANewerControlChangeIsNotUndoneByTheSlidersOwnUpdate)
{
    slider.SetValueFromMidi (100);
    Tick();
    slider.SetValueFromMidi (101); // arrives before the message loop runs again
    // The notification of the tick's change to 100 is delivered after 101 was written, and 101
    // survives it.
    DispatchMessages();
    EXPECT_EQ (slider.GetPendingValue(), 101);

    Tick();
    EXPECT_EQ (slider.getValue(), 101.0);
}

TEST_F (MidiSliderTest, MovingTheSliderAndResettingWriteThePendingValue)
{
    slider.setValue (42.0, juce::sendNotificationSync);
    EXPECT_EQ (slider.GetPendingValue(), 42);

    // A double click resets the pending value to the default, as ResetToDefault does over a MIDI
    // value.
    slider.mouseDoubleClick (MouseDownOn (slider, plainClick));
    EXPECT_EQ (slider.GetPendingValue(), 127);
    Tick();
    EXPECT_EQ (slider.getValue(), 127.0);

    slider.SetValueFromMidi (3);
    slider.ResetToDefault();
    EXPECT_EQ (slider.GetPendingValue(), 127);
}

TEST_F (MidiSliderTest, WithoutATargetApplyingChangesNothingElse)
{
    PanOrBalanceSlider pan ("Pan", true);
    ControlChangePanOrBalanceListener mixerPan;
    slider.SetTarget (&mixerVolume);
    pan.SetTarget (&mixerPan);
    slider.SetValueFromMidi (10);
    pan.SetValueFromMidi (0);
    slider.PreAudioCallback();
    pan.PreAudioCallback();
    ASSERT_EQ (mixerVolume.GetVolume(), 10);
    ASSERT_EQ (mixerPan.GetPanOrBalance(), 0);

    // Once the targets are taken away, new values stay in the sliders.
    slider.SetTarget (nullptr);
    pan.SetTarget (nullptr);
    slider.SetValueFromMidi (20);
    pan.SetValueFromMidi (30);
    slider.PreAudioCallback();
    pan.PreAudioCallback();
    // With no target the applied values still update, but the mixers keep 10 and 0.
    EXPECT_EQ (slider.GetAppliedValue(), 20);
    EXPECT_EQ (pan.GetAppliedValue(), 30);
    EXPECT_EQ (mixerVolume.GetVolume(), 10);
    EXPECT_EQ (mixerPan.GetPanOrBalance(), 0);
}

TEST_F (MidiSliderTest, AMousePressOnlyShowsTheNotice)
{
    ScriptedDialogs dialogs;
    PanOrBalanceSlider pan ("Pan", true);

    // Enabled and laid out, a framework slider would jump to the pressed end and
    // follow the drag.
    for (MidiSlider* s : { (MidiSlider*) &slider, (MidiSlider*) &pan })
    {
        // Each slider is sized and ticked so that it is laid out and shows its default before the
        // presses.
        s->setSize (300, 30);
        s->GuiTimerCallback (juce::Time (0), 0);
    }

    for (auto mods : { plainClick, rightClick })
    {
        for (MidiSlider* s : { (MidiSlider*) &slider, (MidiSlider*) &pan })
        {
            const double before = s->getValue();
            s->mouseDown (MouseDownOn (*s, mods));
            s->mouseDrag (MouseDownOn (*s, mods).withNewPosition (juce::Point<float> (150.0f, 15.0f)));
            s->mouseUp (MouseDownOn (*s, mods));
            EXPECT_EQ (s->getValue(), before);
        }
    }

    // Two kinds of press on two sliders: one notice each, four in all.
    ASSERT_EQ (dialogs.messages.size(), 4);
    EXPECT_EQ (dialogs.messages[0], dialogs.messages[1]); // one text for both kinds
    EXPECT_LE (dialogs.messages[0].length(), 37);
    // The defaults are unchanged and no learn was requested.
    EXPECT_EQ (slider.GetPendingValue(), 127);
    EXPECT_EQ (pan.GetPendingValue(), 64);
    EXPECT_FALSE (slider.learnRequested);
}
} // namespace
} // namespace Work::Testing
