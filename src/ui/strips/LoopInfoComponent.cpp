/*
 * Builds the loop-info panel from a loop cursor, two fading number labels and an on/off light, all
 * sized from one value by LayoutForSize. The number setters turn integers into label text, and the
 * cursor setters go straight to the cursor. RegisterTimerClients and UnregisterTimerClients add
 * and remove the same three animated children on a GuiTimer. GetLightBounds reads the light's
 * position back so the main view can align to it.
 */
#include "ui/strips/LoopInfoComponent.h"

#include "ui/look/ColourScheme.h"

namespace Work
{
namespace
{
std::unique_ptr<FadeLabelComponent> MakeNumberLabel()
{
    return std::make_unique<FadeLabelComponent> (SchemeColour (ColourScheme::highlight),
                                                 SchemeColour (ColourScheme::normal),
                                                 SchemeColour (ColourScheme::background), 1000);
}
} // namespace

LoopInfoComponent::LoopInfoComponent() :
    cursor (std::make_unique<LoopCursorComponent> (0.5f)), upperLabel (MakeNumberLabel()),
    lowerLabel (MakeNumberLabel())
{
    // Both labels show 0 until the first SetUpperNumber or SetLowerNumber call.
    ShowNumber (*upperLabel, 0);
    ShowNumber (*lowerLabel, 0);

    // JUCE paints later children over earlier ones, so the light, added first, lies beneath the
    // cursor and labels.
    for (juce::Component* child : { (juce::Component*) &light, (juce::Component*) cursor.get(),
                                    (juce::Component*) upperLabel.get(), (juce::Component*) lowerLabel.get() })
        addAndMakeVisible (child);
}

LoopInfoComponent::~LoopInfoComponent() = default;

void LoopInfoComponent::SetCursorState (int state, int number) { cursor->SetState (state, number); }

void LoopInfoComponent::SetUpperNumber (int value) { ShowNumber (*upperLabel, value); }

void LoopInfoComponent::SetLowerNumber (int value) { ShowNumber (*lowerLabel, value); }

void LoopInfoComponent::ShowNumber (FadeLabelComponent& label, int value)
{
    // The temporary juce::String lives only until the end of this statement, so the label gets a
    // pointer that is valid just for the duration of the call.
    label.SetText (juce::String (value).toRawUTF8());
}

void LoopInfoComponent::LayoutForSize (int s)
{
    // Example with s = 40: w = 100, t = 12, c = 60, upper = 32, lower = 28. The panel is 100 by
    // 72, the upper label sits at x 64, the lower at x 74 and y 32, and the light spans y 64 with
    // height 4.
    const int w = (int) (2.5 * s), t = (int) (0.3 * s), c = (int) (1.5 * s);
    const int upper = (int) (0.8 * s), lower = (int) (0.7 * s);

    setSize (w, c + t);
    cursor->setBounds (0, 0, c, c);
    upperLabel->setBounds (c + (int) (0.1 * s), 0, upper, upper);
    lowerLabel->setBounds (c + (int) (0.35 * s), upper, lower, lower);
    light.SetLightBounds (0, c + t / 3, w, t / 3);
}

void LoopInfoComponent::RegisterTimerClients (GuiTimer& timer)
{
    timer.AddClient (cursor.get());
    timer.AddClient (upperLabel.get());
    timer.AddClient (lowerLabel.get());
}

// Removes exactly the three clients that RegisterTimerClients added.
void LoopInfoComponent::UnregisterTimerClients (GuiTimer& timer)
{
    timer.RemoveClient (cursor.get());
    timer.RemoveClient (upperLabel.get());
    timer.RemoveClient (lowerLabel.get());
}

juce::Range<int> LoopInfoComponent::GetLightBounds() const noexcept
{
    // Reads the light component's own y and height as they stand, so the result follows whatever
    // the last LayoutForSize gave it through SetLightBounds.
    return juce::Range<int>::withStartAndLength (light.getY(), light.getHeight());
}
} // namespace Work
