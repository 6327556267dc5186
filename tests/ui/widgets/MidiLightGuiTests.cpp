/*
 * Tests the MIDI activity lights and their panel. An event light takes over Notify calls on its
 * next Update with a time, shows the on colour, and fades to the scheme's normal colour over 600
 * ms. A state light instead follows SetRequestedState and fades only after turning off. The
 * panel's lights can be notified from another thread, and the on/off light draws its images only
 * once it has bounds.
 */
#include "ui/GuiTestSupport.h"

#include "ui/look/ColourScheme.h"
#include "ui/main/MidiComponent.h"
#include "ui/widgets/OnOffLightComponent.h"

#include <thread>

namespace Work::Testing
{
namespace
{
class MidiLightTest : public GuiTest
{
protected:
    static juce::Time At (int64_t ms) { return juce::Time (ms); }

    const juce::Colour on { 0xFFFFFF00 };
    // The unlit colour, read from the scheme on each call.
    juce::Colour Off() const { return SchemeColour (ColourScheme::normal); }
};

TEST_F (MidiLightTest, EventsLightAtTheNextTickAndFadeOverPointSixSeconds)
{
    MidiLight light (false);
    EXPECT_EQ (light.GetCurrentColour(), Off());

    light.Update (At (1000)); // no input: stays off, nothing to fade
    EXPECT_FALSE (light.IsFading());

    // A burst lights once, from the tick that takes it over.
    for (int i = 0; i < 100; ++i) // more than the ring holds: the rest are dropped
        light.Notify();

    // The whole burst lights the light once, from 2000. 2300 is halfway through the 600 ms fade,
    // and 2601 is past its end.
    light.Update (At (2000));
    EXPECT_EQ (light.GetCurrentColour(), on);
    light.Update (At (2300));
    EXPECT_EQ (light.GetCurrentColour(), on.interpolatedWith (Off(), 0.5f));
    light.Update (At (2601));
    EXPECT_EQ (light.GetCurrentColour(), Off());
    EXPECT_FALSE (light.IsFading());

    // A steady stream keeps it on.
    for (int64_t t = 3000; t < 4000; t += 15)
    {
        // A notify every 15 ms relights the light on each update, so it never fades.
        light.Notify();
        light.Update (At (t));
        ASSERT_EQ (light.GetCurrentColour(), on);
    }
}

TEST_F (MidiLightTest, NotificationsFromTheMidiThreadReachTheTick)
{
    MidiComponent panel;
    std::thread midiThread (
        [&panel]
        {
            for (int i = 0; i < 10; ++i)
                panel.MidiInputNotification();
        });
    // Joined first, so all ten notifications are in before the tick reads them.
    midiThread.join();

    panel.Update (At (500));
    EXPECT_EQ (panel.GetInputLight().GetCurrentColour(), on);
    EXPECT_EQ (panel.GetOutputLight().GetCurrentColour(), Off()); // nothing turns it on
}

TEST_F (MidiLightTest, StateLightIsOnWhileOnAndFadesAfterwards)
{
    MidiLight light (true);
    light.Notify(); // events mean nothing to a state light
    light.Update (At (100));
    EXPECT_EQ (light.GetCurrentColour(), Off());

    light.SetRequestedState (true);
    light.Update (At (200));
    EXPECT_EQ (light.GetCurrentColour(), on);
    light.Update (At (5000));
    EXPECT_EQ (light.GetCurrentColour(), on); // held while on

    light.SetRequestedState (false);
    light.Update (At (6000));
    // The fade starts at the first update after turning off, at 6000: it is halfway at 6300 and
    // done at 6601.
    EXPECT_EQ (light.GetCurrentColour(), on);
    light.Update (At (6300));
    EXPECT_EQ (light.GetCurrentColour(), on.interpolatedWith (Off(), 0.5f));
    light.Update (At (6601));
    EXPECT_EQ (light.GetCurrentColour(), Off());
}

TEST_F (MidiLightTest, PanelLayoutFollowsTheHeight)
{
    MidiComponent panel;
    panel.LayoutForHeight (300);
    // Laying out for a height of 300 gives a panel 100 wide, with the input light above the output
    // light.
    EXPECT_EQ (panel.getWidth(), 100);
    EXPECT_EQ (panel.getHeight(), 300);
    EXPECT_EQ (panel.GetInputLight().getBounds(), juce::Rectangle<int> (60, 150, 20, 20));
    EXPECT_EQ (panel.GetOutputLight().getBounds(), juce::Rectangle<int> (60, 210, 20, 20));

    // Its frame is drawn in the normal colour; the middle stays clear.
    const auto snapshot = panel.createComponentSnapshot (panel.getLocalBounds());
    // x 2 lies on the frame; the point at (50, 120) lies in the clear middle.
    EXPECT_EQ (snapshot.getPixelAt (2, 150), Off());
    EXPECT_EQ (snapshot.getPixelAt (50, 120).getAlpha(), 0);
}

TEST_F (MidiLightTest, OnOffLightDrawsItsImagesOnlyOnceSized)
{
    OnOffLightComponent light;
    light.setSize (30, 20);
    auto unset = light.createComponentSnapshot (light.getLocalBounds());
    EXPECT_EQ (unset.getPixelAt (15, 10).getAlpha(), 0); // no images yet: nothing drawn

    // Sets the bounds and makes the images at the 30-pixel width.
    light.SetLightBounds (5, 5, 30, 20);
    ASSERT_TRUE (light.GetOnImage().isValid());
    EXPECT_EQ (light.GetOnImage().getWidth(), 30);
    EXPECT_EQ (light.getBounds(), juce::Rectangle<int> (5, 5, 30, 20));

    const auto off = light.createComponentSnapshot (light.getLocalBounds());
    light.SetState (true);
    EXPECT_TRUE (light.GetState());
    const auto lit = light.createComponentSnapshot (light.getLocalBounds());
    // Each snapshot pixel matches the pixel of the image for its state, and the lit one is
    // brighter.
    EXPECT_EQ (off.getPixelAt (10, 7), light.GetOffImage().getPixelAt (10, 7));
    EXPECT_EQ (lit.getPixelAt (10, 7), light.GetOnImage().getPixelAt (10, 7));
    EXPECT_GT (lit.getPixelAt (10, 7).getBrightness(), off.getPixelAt (10, 7).getBrightness());

    light.SetLightBounds (0, 0, 0, 0); // a collapsed layout renders nothing
    EXPECT_FALSE (light.GetOnImage().isValid());
}
} // namespace
} // namespace Work::Testing
