/*
 * Builds the about box from a logo component that shows only the top part of the logo image, a
 * hyperlink button, and four centred text lines painted inside a filled frame. The constructor
 * places the logo and creates the link. resized() puts the link on its row, and paint() draws the
 * background, the frame and the text. Every vertical position is a fixed pixel value for the 600
 * by 600 box, while the horizontal margins follow the width.
 */
#include "ui/window/AboutBoxComponent.h"

#include "ui/look/DrawShape.h"
#include "ui/look/LogoImage.h"
#include "ui/look/UiColours.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto titleLine = ScrambleText<63> ("Tornavel 2.1 - a live looper");
constexpr auto line2 =
    ScrambleText<150> ("Records, overdubs and plays loops in time, driven by mouse, keyboard and MIDI.");
constexpr auto line3 = ScrambleText<58> ("Four parts, eight loop channels, one stereo mix bus.");
constexpr auto line4 = ScrambleText<150> ("Free software: use, study and share it.");
constexpr auto linkText = ScrambleText<64> ("https://tornavel.example.org");

// The fraction of the logo's height that is shown. The constructor and paint() both use it, so the
// component height and the source crop agree: for an image 400 pixels high, 352 rows are shown.
constexpr float visiblePart = 0.88f;
} // namespace

LogoComponent::LogoComponent() : image (GetLogoImage())
{
    setSize (image.getWidth(), (int) ((float) image.getHeight() * visiblePart));
}

void LogoComponent::paint (juce::Graphics& g)
{
    // A null logo image paints nothing, and the constructor has already sized the component from
    // that image's zero width and height.
    if (image.isNull())
        return;

    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(),
                 (int) ((float) image.getHeight() * visiblePart), false);
}

AboutBoxComponent::AboutBoxComponent()
{
    logo = std::make_unique<LogoComponent>();
    addAndMakeVisible (*logo);
    // Centres the logo on the 600-pixel width that setSize below gives the box, 50 pixels from the
    // top.
    logo->setTopLeftPosition ((600 - logo->getWidth()) / 2, 50);

    link = std::make_unique<juce::HyperlinkButton> (linkText.ToString(), juce::URL (linkText.ToString()));
    link->setFont (juce::Font (14.0f, juce::Font::bold), false, juce::Justification::centred);
    link->setColour (juce::HyperlinkButton::textColourId, GetChannelColour (0));
    addAndMakeVisible (*link);

    // setSize can call resized(), which positions the link, so the link must exist before this
    // call.
    setSize (600, 600);
}

AboutBoxComponent::~AboutBoxComponent()
{
    // Releases the two children explicitly before the Component base destructor runs.
    logo.reset();
    link.reset();
}

void AboutBoxComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.fillAll (GetSchemeColour (0));
    juce::Path frame;
    DrawShape::OutlineFrame (frame, 0.02f * w, 0.02f * h, 0.96f * w, 0.96f * h, w / 20.0f, 2.0f);
    g.setColour (GetChannelColour (0));
    g.fillPath (frame);

    // The 4 % margins keep the text inside the frame drawn at 2 %. The last drawFittedText
    // argument lets a line squeeze down to 1 % of its width before it is truncated.
    const int x = (int) (0.04f * w), width = (int) (0.92f * w);
    g.setColour (GetChannelColour (0));

    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (titleLine.ToString(), x, 460, width, 20, juce::Justification::centred, 1, 0.01f);

    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawFittedText (line2.ToString(), x, 500, width, 20, juce::Justification::centred, 1, 0.01f);
    g.drawFittedText (line3.ToString(), x, 520, width, 20, juce::Justification::centred, 1, 0.01f);
    g.drawFittedText (line4.ToString(), x, 540, width, 20, juce::Justification::centred, 1, 0.01f);
}

void AboutBoxComponent::resized()
{
    const auto w = (float) getWidth();
    link->setBounds ((int) (0.04f * w), 560, (int) (0.92f * w), 20);
}

} // namespace Work
