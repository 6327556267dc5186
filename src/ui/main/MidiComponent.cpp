/*
 * Builds the main view's MIDI panel: a bold heading above two captions, each beside its light,
 * inside a filled outline frame. The constructor sets the labels up once. LayoutForHeight derives
 * the panel's size, and from it every child's bounds and font, from the height alone. Update hands
 * the GUI tick's time to both lights.
 */
#include "ui/main/MidiComponent.h"

#include "core/ScrambledText.h"
#include "ui/look/ColourScheme.h"
#include "ui/look/DrawShape.h"

namespace Work
{
namespace
{
constexpr auto headingText = ScrambleText<4> ("MIDI");
constexpr auto inputCaptionText = ScrambleText<2> ("IN");
constexpr auto outputCaptionText = ScrambleText<3> ("OUT");
} // namespace

MidiComponent::MidiComponent()
{
    addAndMakeVisible (inputLight);
    addAndMakeVisible (outputLight);

    const std::pair<juce::Label*, juce::String> labels[] = { { &heading, headingText.ToString() },
                                                             { &inputCaption, inputCaptionText.ToString() },
                                                             { &outputCaption, outputCaptionText.ToString() } };

    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::backgroundColourId, SchemeColour (ColourScheme::background));
        label->setColour (juce::Label::textColourId, SchemeColour (ColourScheme::normal));
        label->setJustificationType (juce::Justification::centred);
        // The captions are as high as their fonts and narrow: the default inner margins
        // of a label would cut "OUT" to an ellipsis in the smallest window.
        label->setBorderSize ({});
        addAndMakeVisible (*label);
    }
}

void MidiComponent::Update (const juce::Time& now)
{
    inputLight.Update (now);
    outputLight.Update (now);
}

void MidiComponent::LayoutForHeight (int H)
{
    // The width is a third of the height: H = 300 gives a 100 by 300 panel, so each width share
    // below is a share of 100.
    setSize (H / 3, H);

    const int W = getWidth(), w = getWidth(), h = getHeight();
    const int x0 = (int) (0.1 * W);
    heading.setFont (juce::Font ((float) (int) (0.08 * H), juce::Font::bold));
    // With H = 300 the heading spans x 10 to 90 at y = 60, and is 24 pixels high with a 24-pixel
    // font.
    heading.setBounds (x0, (int) (0.2 * H), (int) (0.8 * W), (int) (0.08 * H));

    // Each light is a square 20% of the width wide at 60% across. With H = 300 that is a 20-pixel
    // square at x = 60 on rows y = 150 and 210, and each caption runs from x = 10 to the light
    // with a font as high as the square.
    const int lx = (int) (0.6 * w), s = (int) (0.2 * w), y1 = (int) (0.5 * h), y2 = (int) (0.7 * h);
    inputLight.setBounds (lx, y1, s, s);
    inputCaption.setFont (juce::Font ((float) s, juce::Font::bold));
    inputCaption.setBounds (x0, y1, lx - x0, s);
    outputLight.setBounds (lx, y2, s, s);
    outputCaption.setFont (juce::Font ((float) s, juce::Font::bold));
    outputCaption.setBounds (x0, y2, lx - x0, s);
}

void MidiComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::Path frame;
    // The frame covers the whole panel, and two of its measures are 10% and 2% of the height, so
    // it scales with LayoutForHeight.
    DrawShape::OutlineFrame (frame, 0.0f, 0.0f, w, h, 0.1f * h, 0.02f * h);
    g.setColour (SchemeColour (ColourScheme::normal));
    g.fillPath (frame);
}
} // namespace Work
