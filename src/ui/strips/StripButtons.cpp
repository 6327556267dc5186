/*
 * Draws the strip buttons' images and turns their commands into looper posts. Every toggle's
 * CreateImages builds a ToggleLook, renders it four times through DrawToggleImages (off, off
 * hovered, on, on hovered) and installs the set. The cursor button draws its own three images.
 * Each Execute posts one request to the looper instance if there is one. Where a command carries a
 * time, the 64-bit millisecond value is split into two 32-bit words.
 */
#include "ui/strips/StripButtons.h"

#include "core/ScrambledText.h"
#include "engine/looper/TornavelLooper.h"
#include "ui/look/ColourScheme.h"
#include "ui/look/DrawShape.h"

namespace Work
{
namespace
{
constexpr auto punchInText = ScrambleText<3> ("REC");
constexpr auto muteText = ScrambleText<3> ("M");
constexpr auto soloText = ScrambleText<3> ("S");
constexpr auto toMainText = ScrambleText<3> ("OUT");
constexpr auto busTexts =
    std::array { ScrambleText<3> ("B1"), ScrambleText<3> ("B2"), ScrambleText<3> ("B3"), ScrambleText<3> ("B4") };

// Example: 0x100000005 gives low 5 and high 1.
uint32_t Low (int64_t timeMs) noexcept { return (uint32_t) ((uint64_t) timeMs & 0xFFFFFFFFu); }
uint32_t High (int64_t timeMs) noexcept { return (uint32_t) ((uint64_t) timeMs >> 32); }

juce::String BusLabel (int busIndex)
{
    // Only indices 0..3 get a label. Any other index yields empty text, which DrawToggleImage then
    // skips.
    return busIndex >= 0 && busIndex < (int) busTexts.size() ? busTexts[(size_t) busIndex].ToString() : juce::String();
}

/** The colours a toggle's body is filled with: a radial gradient from the centre
    colour at a third of the size to the edge colour at the top-left corner, with an
    optional stop half-way. */
struct BodyFill
{
    // The gradient runs from centre to edge. stopAt is the position of an extra colour stop; 0
    // means there is none.
    juce::Colour centre, edge;
    double stopAt = 0.0;
    juce::Colour stop;
};

// Mixes toward the background, where a larger mix means closer to the background, and adds no
// stop.
BodyFill Plain (juce::Colour base, float centreMix, float edgeMix)
{
    const auto background = SchemeColour (ColourScheme::background);
    return { base.interpolatedWith (background, centreMix), base.interpolatedWith (background, edgeMix) };
}

BodyFill Lit (juce::Colour base, float centreMix, float stopMix)
{
    const juce::Colour yellow (0xFFFFFF00);
    // The centre is mixed toward yellow, the edge stays the base colour, and a half-way stop adds
    // more yellow.
    return { base.interpolatedWith (yellow, centreMix), base, 0.5, base.interpolatedWith (yellow, stopMix) };
}

/** What differs between the four images of one toggle button's kind. */
struct ToggleLook
{
    juce::Rectangle<float> body;
    float corner;
    BodyFill off, on;
    juce::String text;
    float fontHeight;
    juce::Rectangle<int> textArea;
};

juce::Image DrawToggleImage (int w, int h, const ToggleLook& look, bool on, bool over)
{
    // jmax keeps the image at least 1 by 1 even when the button has no size yet.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
    juce::Graphics g (image);
    g.fillAll (SchemeColour (ColourScheme::background));

    const auto& fill = on ? look.on : look.off;
    const float third = (float) w / 3.0f;
    // Radial gradient centred at (w/3, h/3) that reaches the edge colour at the top-left corner.
    // For a 30 by 30 button that is (10, 10), with radius about 14.1.
    juce::ColourGradient gradient (fill.centre, third, (float) h / 3.0f, fill.edge, 0.0f, 0.0f, true);

    if (fill.stopAt > 0.0)
        gradient.addColour (fill.stopAt, fill.stop);

    g.setGradientFill (gradient);
    g.fillRoundedRectangle (look.body, look.corner);

    // The outline uses the highlight colour while the pointer is over the button.
    DrawRoundedBox (nullptr, g, w, h, SchemeColour (over ? ColourScheme::highlight : ColourScheme::normal));

    if (look.text.isNotEmpty())
    {
        g.setColour (SchemeColour (ColourScheme::background));
        g.setFont (juce::Font (look.fontHeight, juce::Font::bold));
        g.drawFittedText (look.text, look.textArea, juce::Justification::centred, 1, 0.01f);
    }

    return image;
}

/** The look of mute, solo, to-main and bus buttons: a rounded body and the text
    between side margins of 0.16 of the width. */
ToggleLook SquareLook (int w, int h, BodyFill off, BodyFill on, const juce::String& text)
{
    // Example with w = h = 50: the margin is 8, the text area is x 8 and width 34, the body is
    // 5,5,40,40, the corner is 7.5 and the font height is 25.
    const int margin = (int) (0.16f * (float) w);
    return { { 0.1f * (float) w, 0.1f * (float) h, 0.8f * (float) w, 0.8f * (float) h },
             0.15f * (float) w,
             off,
             on,
             text,
             0.5f * (float) w,
             { margin, 0, w - 2 * margin, h } };
}

ToggleImageSet DrawToggleImages (int w, int h, const ToggleLook& look)
{
    // The set is built in the order off, off hovered, on, on hovered.
    return { DrawToggleImage (w, h, look, false, false), DrawToggleImage (w, h, look, false, true),
             DrawToggleImage (w, h, look, true, false), DrawToggleImage (w, h, look, true, true) };
}

// Orange is shared by mute and to-main; green is used by solo.
const juce::Colour orange (0xFFFFA500);
const juce::Colour green (0xFF008000);
} // namespace

//==============================================================================
PunchInOutButton::PunchInOutButton (const juce::String& displayName, ArmedMarkOwner* strip, int input, int channelCount,
                                    int cursor) :
    ToggleImageButton (displayName, false, false, 0),
    ownerStrip (strip), inputIndex (input), inputChannelCount (channelCount), cursorIndex (cursor)
{
}

void PunchInOutButton::CreateImages()
{
    const juce::Colour red (0xFFFF0000);
    const int w = getWidth(), h = getHeight();
    // The body, corner and font are all scaled from the width alone. The on fill runs from white
    // at the centre to red, with a yellow stop at 0.1.
    const auto s = (float) w;

    InstallImageSet (DrawToggleImages (w, h,
                                       ToggleLook { { 0.1f * s, 0.1f * s, 0.8f * s, 0.8f * s },
                                                    0.4f * s,
                                                    Plain (red, 0.3f, 0.5f),
                                                    { juce::Colours::white, red, 0.1, juce::Colour (0xFFFFFF00) },
                                                    punchInText.ToString(),
                                                    0.26f * s,
                                                    { 0, 0, w, h } }));
}

void PunchInOutButton::RefreshFromCommand (const juce::Time& now)
{
    // The armed mark is set before the base refresh, so it follows the shown state as the base
    // class leaves it. A null owner is skipped.
    if (ownerStrip != nullptr)
        ownerStrip->SetArmed (shownState);

    ToggleImageButton::RefreshFromCommand (now);
}

void PunchInOutButton::Execute (int32_t, int64_t timeMs)
{
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostPunchInOut (inputIndex, inputChannelCount, cursorIndex, Low (timeMs), High (timeMs));
}

//==============================================================================
DirectionCursorButton::DirectionCursorButton (const juce::String& displayName, uint8_t directionToUse, juce::Component*,
                                              int cursor) :
    SimpleImageButton (displayName, false),
    cursorIndex (cursor), direction (directionToUse)
{
}

void DirectionCursorButton::CreateImages()
{
    const int w = getWidth(), h = getHeight();

    // Each image is a rounded box outline plus an arrow inside a box of 0.6w by 0.8h starting at
    // (0.2w, 0.1h). The normal, over and flash images differ only in outline and arrow colour.
    auto draw = [&] (ColourScheme::Entry outline, ColourScheme::Entry arrowColour)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (image);
        g.fillAll (SchemeColour (ColourScheme::background));
        DrawRoundedBox (nullptr, g, w, h, SchemeColour (outline));

        juce::Path arrow;
        DrawShape::Arrow (arrow, 0.2f * (float) w, 0.1f * (float) h, (float) w - 0.4f * (float) w,
                          (float) h - 0.2f * (float) h, 0.5f, 0.4f, direction);
        g.setColour (SchemeColour (arrowColour));
        g.fillPath (arrow);
        return image;
    };

    normalImage = draw (ColourScheme::normal, ColourScheme::normal);
    overImage = draw (ColourScheme::highlight, ColourScheme::normal);
    flashImage = draw (ColourScheme::highlight, ColourScheme::highlight);
    InstallButtonImages (*this, normalImage, overImage, flashImage);
}

void DirectionCursorButton::Execute (int64_t timeMs)
{
    // Only direction 1 moves forward; any other value moves backward.
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostMoveCursor (cursorIndex, direction == 1, Low (timeMs), High (timeMs));
}

//==============================================================================
MixBusSelectorButton::MixBusSelectorButton (const juce::String& displayName, int channel, int bus) :
    ToggleImageButton (displayName, true, false, 1), labelText (BusLabel (bus)), loopChannel (channel), busIndex (bus)
{
}

void MixBusSelectorButton::CreateImages()
{
    const auto raised = SchemeColour (ColourScheme::raisedBackground);
    const int w = getWidth(), h = getHeight();
    InstallImageSet (
        DrawToggleImages (w, h, SquareLook (w, h, Plain (raised, 0.4f, 0.6f), Lit (raised, 1.0f, 0.4f), labelText)));
}

void MixBusSelectorButton::Execute (int32_t, int64_t)
{
    // The command kind and time are ignored, so every press posts the same channel and bus
    // selection.
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostSelectMixBus (loopChannel, busIndex);
}

//==============================================================================
MuteButton::MuteButton (const juce::String& displayName, int channel) :
    ToggleImageButton (displayName, true, true, 0), loopChannel (channel)
{
}

void MuteButton::CreateImages()
{
    const int w = getWidth(), h = getHeight();
    InstallImageSet (DrawToggleImages (
        w, h, SquareLook (w, h, Plain (orange, 0.5f, 0.6f), Lit (orange, 0.8f, 0.2f), muteText.ToString())));
}

void MuteButton::Execute (int32_t kind, int64_t)
{
    // The command kind is passed through unchanged.
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostMute (loopChannel, kind);
}

//==============================================================================
SoloButton::SoloButton (const juce::String& displayName, int channel) :
    ToggleImageButton (displayName, true, true, 0), loopChannel (channel)
{
}

void SoloButton::CreateImages()
{
    const int w = getWidth(), h = getHeight();
    InstallImageSet (DrawToggleImages (
        w, h, SquareLook (w, h, Plain (green, 0.4f, 0.6f), Lit (green, 1.0f, 0.4f), soloText.ToString())));
}

void SoloButton::Execute (int32_t kind, int64_t)
{
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostSolo (loopChannel, kind);
}

//==============================================================================
ToMainButton::ToMainButton (const juce::String& displayName, int bus) :
    ToggleImageButton (displayName, false, true, 0), busIndex (bus)
{
}

void ToMainButton::CreateImages()
{
    const int w = getWidth(), h = getHeight();
    InstallImageSet (DrawToggleImages (
        w, h, SquareLook (w, h, Plain (orange, 0.5f, 0.6f), Lit (orange, 0.8f, 0.2f), toMainText.ToString())));
}

void ToMainButton::Execute (int32_t kind, int64_t)
{
    // busIndex is the bus number minus one, as MixBusComponent creates the button.
    if (auto* looper = TornavelLooper::GetInstance())
        looper->PostToMain (busIndex, kind);
}
} // namespace Work
