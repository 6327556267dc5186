/*
 * Builds one view holding the input strips, the loop-channel row and the mix-bus strip, sets a mix
 * of states on them and writes the view as strips.png.
 */
#include "pictures/Pictures.h"

#include "ui/strips/StripsGuiFixture.h"

#include "ui/strips/InputChannelsComponent.h"
#include "ui/strips/LoopChannelsComponent.h"
#include "ui/strips/MixBusesComponent.h"

namespace Work
{
namespace
{
/** The input strips, the loop-channel row and the mix-bus strip side by side, in a
    few states. */
using StripsPictures = Testing::StripsGuiTest;

TEST_F (StripsPictures, InputsLoopChannelsAndBus)
{
    juce::Component view;
    InputChannelsComponent inputs (2, true, 0, 0, 1);
    LoopChannelsComponent loops (8, 1, true, true, true, 1);
    MixBusesComponent buses (1);

    for (juce::Component* c : { (juce::Component*) &inputs, (juce::Component*) &loops, (juce::Component*) &buses })
        view.addAndMakeVisible (c);

    // Each strip is laid out for the same size before any is placed, since the placing below reads
    // their laid-out bounds.
    const int s = 80;
    inputs.LayoutForSize (s);
    loops.LayoutForSize (s);
    buses.LayoutForSize (s);
    inputs.setTopLeftPosition (5, 0);
    loops.setTopLeftPosition (5, inputs.getBottom() + 8);
    // The bus strip sits right of the loop row with a gap of a twenty-fourth of the row's height,
    // e.g. 4 pixels for a row 96 high.
    buses.setTopLeftPosition (loops.getRight() + loops.getHeight() / 24, loops.getY());
    view.setSize (buses.getRight() + 5, loops.getBottom() + 5);

    // The masks set one, two and four low bits, and for channel 4 only the second bit, so
    // neighbouring channels differ.
    loops.SetChannelSourceMask (0, 0b01);
    loops.SetChannelSourceMask (1, 0b11);
    loops.SetChannelSourceMask (2, 0b1111);
    loops.SetChannelArmed (3, true);
    loops.SetChannelSourceMask (4, 0b10);
    loops.SetChannelDimmed (4, true);
    loops.SetMuteToggle (4, true);
    loops.SetSoloToggle (5, true);
    loops.SetCursorChannel (0, 3);
    loops.GuiTimerCallback (juce::Time(), 0);
    inputs.SetRecordToggle (0, true);

    // Each GuiTimerClient among the grandchildren of the inputs and the loop row gets one tick at
    // juce::Time (10000), ten seconds after the epoch; the bus strip is not walked.
    for (juce::Component* c : { (juce::Component*) &inputs, (juce::Component*) &loops })
        for (auto* child : c->getChildren())
            for (auto* grandChild : child->getChildren())
                if (auto* client = dynamic_cast<GuiTimerClient*> (grandChild))
                    client->GuiTimerCallback (juce::Time (10000), 0);

    EXPECT_TRUE (Testing::WritePicture (view, "strips"));
}
} // namespace
} // namespace Work
