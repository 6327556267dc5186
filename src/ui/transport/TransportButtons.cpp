/*
 * Defines the transport buttons. Each one draws its own square images from its current width and
 * posts one looper command when it runs. Text buttons build a normal, an over and a flash image
 * from one or two caption lines. The start/stop button builds an icon image whose fill follows the
 * play state. The arrow buttons build four images, a normal and an over image for each of their
 * off and on states. Every Execute first checks that the looper instance exists and does nothing
 * without it.
 */
#include "ui/transport/TransportButtons.h"

#include "core/ScrambledText.h"
#include "engine/looper/TornavelLooper.h"
#include "ui/look/ColourScheme.h"
#include "ui/look/DrawShape.h"

namespace Work
{
namespace
{
// Button captions. ToString turns each one back into a juce::String when the images are built.
constexpr auto playLine1 = ScrambleText<7> ("Play");
constexpr auto resyncLine2 = ScrambleText<6> ("resync");
constexpr auto resetLine1 = ScrambleText<5> ("Reset");
constexpr auto loopsLine2 = ScrambleText<5> ("loops");
constexpr auto confirmationSuffix = ScrambleText<1> ("!");
constexpr auto mixLine1 = ScrambleText<3> ("Mix");
constexpr auto mixLine2 = ScrambleText<5> ("reset");
constexpr auto eraseLine1 = ScrambleText<5> ("Erase");
constexpr auto eraseLine2 = ScrambleText<7> ("channel");
constexpr auto multiplyText = ScrambleText<2> ("x2");
constexpr auto addPrefix = ScrambleText<1> ("+");
constexpr auto freeLine1 = ScrambleText<3> ("Non");
constexpr auto freeLine2 = ScrambleText<10> ("rhythmical");
constexpr auto divisionLine1 = ScrambleText<8> ("Division");
constexpr auto division1 = ScrambleText<1> ("1");
constexpr auto division2 = ScrambleText<3> ("1 2");
constexpr auto division3 = ScrambleText<5> ("1 2 3");
constexpr auto division4 = ScrambleText<7> ("1 2 3 4");

TornavelLooper* Looper() noexcept { return TornavelLooper::GetInstance(); }

// Splits a 64-bit millisecond time into two 32-bit halves for the looper. For example, 0x100000005
// gives low 5 and high 1. A negative time keeps its two's-complement bits.
uint32_t Low (int64_t time) noexcept { return (uint32_t) ((uint64_t) time & 0xFFFFFFFFu); }
uint32_t High (int64_t time) noexcept { return (uint32_t) ((uint64_t) time >> 32); }

/** A new w x w image filled with the background and framed in the given colour. */
juce::Image FramedImage (juce::Component& button, int w, juce::Colour frame)
{
    // jmax keeps the image at least 1 x 1 while the button has no width yet. true clears it before
    // the background fill.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, w), true);
    juce::Graphics g (image);
    g.fillAll (SchemeColour (ColourScheme::background));
    // The frame is drawn over the background, so text and icons drawn later sit on top of both.
    DrawRoundedBox (&button, g, w, w, frame);
    return image;
}

//==============================================================================
struct TextLook
{
    juce::Colour frame, text;
};

/** Normal, over and flash looks of a text button. */
struct TextLooks
{
    TextLook normal, over, flash;
};

TextLooks GetTextLooks (bool confirmationLook)
{
    // In the normal look, frame and text use the normal colour, and the over look switches only
    // the frame to highlight. The confirmation look makes all three looks highlight on highlight,
    // so they match.
    const auto highlight = SchemeColour (ColourScheme::highlight);
    const auto normal = SchemeColour (ColourScheme::normal);
    const auto text = confirmationLook ? highlight : normal;
    return { { confirmationLook ? highlight : normal, text }, { highlight, text }, { highlight, highlight } };
}

juce::Image OneLineImage (juce::Component& button, int w, TextLook look, const juce::String& text, bool normalImage)
{
    auto image = FramedImage (button, w, look.frame);
    juce::Graphics g (image);
    // The margin is 0.1 w on each side: w = 50 gives m = 5, a 40-wide text box and a 35-high font.
    const int m = (int) (0.1f * (float) w);
    g.setColour (look.text);
    g.setFont (juce::Font (0.7f * (float) w, juce::Font::bold));
    // The normal image must fit on one line and may be squeezed to 0.01 of its width. The over and
    // flash images may wrap onto two lines but squeeze only to 0.7.
    g.drawFittedText (text, m, 0, w - 2 * m, w, juce::Justification::centred, normalImage ? 1 : 2,
                      normalImage ? 0.01f : 0.7f);
    return image;
}

juce::Image TwoLineImage (juce::Component& button, int w, TextLook look, const juce::String& line1,
                          const juce::String& line2)
{
    auto image = FramedImage (button, w, look.frame);
    juce::Graphics g (image);
    const int m = (int) (0.1f * (float) w);
    const int h = (int) (0.5f * (float) w);
    g.setColour (look.text);
    // The font is 0.4 w, small enough for two lines in the square.
    g.setFont (juce::Font (0.4f * (float) w, juce::Font::bold));
    g.drawFittedText (line1, m, (int) (0.05f * (float) w), w - 2 * m, h, juce::Justification::centred, 1, 0.01f);
    g.drawFittedText (line2, m, (int) (0.45f * (float) w), w - 2 * m, h, juce::Justification::centred, 1, 0.01f);
    return image;
}

//==============================================================================
/** The green fill of a playing start/stop button and of available undo and redo. */
juce::ColourGradient PlayingGradient (int w)
{
    const auto green = juce::Colours::green;
    const auto yellow = juce::Colours::yellow;
    const float c = (float) w / 3.0f;
    // Radial, from a colour mostly yellow at (w/3, w/3) to pure green at the top-left corner.
    juce::ColourGradient gradient (green.interpolatedWith (yellow, 0.8f), c, c, green, 0.0f, 0.0f, true);
    // Halfway out, the colour is mostly green, so the yellow stays near the centre.
    gradient.addColour (0.5, green.interpolatedWith (yellow, 0.2f));
    return gradient;
}

juce::ColourGradient StoppedGradient (int w)
{
    const auto green = juce::Colours::green;
    const auto background = SchemeColour (ColourScheme::background);
    const float c = (float) w / 3.0f;
    // A dimmer version: green moved 0.3 toward the background at the centre and 0.5 at the corner.
    return juce::ColourGradient (green.interpolatedWith (background, 0.3f), c, c,
                                 green.interpolatedWith (background, 0.5f), 0.0f, 0.0f, true);
}

//==============================================================================
/** One step of an icon path, in fractions of the icon's box. */
struct PathStep
{
    enum Kind
    {
        move,
        line,
        quad,
        cubic,
        close
    };

    Kind kind;
    // move and line use the first two values, quad four, cubic six, and close none. Entries a step
    // does not set are zero.
    float p[6];
};

juce::Path BuildIcon (const PathStep* steps, int count, float b, float z)
{
    juce::Path path;
    // The same mapping serves both axes, so the icon always fills a square box of side z offset by
    // b.
    auto x = [&] (float v) { return b + v * z; };

    // Steps are applied in array order. A path must start with a move so that the later segments
    // have a start point.
    for (int i = 0; i < count; ++i)
    {
        const auto& s = steps[i];

        switch (s.kind)
        {
            case PathStep::move:
                path.startNewSubPath (x (s.p[0]), x (s.p[1]));
                break;
            case PathStep::line:
                path.lineTo (x (s.p[0]), x (s.p[1]));
                break;
            case PathStep::quad:
                path.quadraticTo (x (s.p[0]), x (s.p[1]), x (s.p[2]), x (s.p[3]));
                break;
            case PathStep::cubic:
                path.cubicTo (x (s.p[0]), x (s.p[1]), x (s.p[2]), x (s.p[3]), x (s.p[4]), x (s.p[5]));
                break;
            case PathStep::close:
                path.closeSubPath();
                break;
        }
    }

    return path;
}

// A forward arrow curling to the right. reverseArrow below is close to its left-right mirror.
constexpr PathStep forwardArrow[] = {
    { PathStep::move, { 0.075f, 0.237f } },
    { PathStep::line, { 0.35f, 0.05f } },
    { PathStep::line, { 0.352f, 0.155f } },
    { PathStep::quad, { 0.912f, 0.153f, 0.915f, 0.49f } },
    { PathStep::cubic, { 0.907f, 0.835f, 0.532f, 0.895f, 0.397f, 0.897f } },
    { PathStep::line, { 0.18f, 0.887f } },
    { PathStep::line, { 0.18f, 0.827f } },
    { PathStep::line, { 0.397f, 0.822f } },
    { PathStep::quad, { 0.785f, 0.8f, 0.792f, 0.502f } },
    { PathStep::quad, { 0.792f, 0.275f, 0.352f, 0.285f } },
    { PathStep::line, { 0.35f, 0.397f } },
    { PathStep::close, {} },
};

constexpr PathStep reverseArrow[] = {
    { PathStep::move, { 0.925f, 0.237f } },
    { PathStep::line, { 0.65f, 0.05f } },
    { PathStep::line, { 0.647f, 0.155f } },
    { PathStep::quad, { 0.087f, 0.153f, 0.085f, 0.49f } },
    { PathStep::cubic, { 0.093f, 0.835f, 0.468f, 0.895f, 0.602f, 0.897f } },
    { PathStep::line, { 0.82f, 0.887f } },
    { PathStep::line, { 0.82f, 0.827f } },
    { PathStep::line, { 0.602f, 0.822f } },
    { PathStep::quad, { 0.215f, 0.8f, 0.207f, 0.502f } },
    { PathStep::quad, { 0.207f, 0.275f, 0.647f, 0.285f } },
    { PathStep::line, { 0.65f, 0.397f } },
    { PathStep::close, {} },
};

// Some control points lie outside 0..1. With a 40-wide button and border 0.05, 1.07 maps to 2 +
// 1.07 * 36 = 40.52.
constexpr PathStep undoArrow[] = {
    { PathStep::move, { 0.17f, 0.12f } },
    { PathStep::line, { 0.125f, 0.625f } },
    { PathStep::line, { 0.61f, 0.607f } },
    { PathStep::line, { 0.46f, 0.46f } },
    { PathStep::cubic, { 0.688f, 0.377f, 0.8f, 0.55f, 0.667f, 0.732f } },
    { PathStep::cubic, { 0.54f, 0.862f, 0.43f, 0.835f, 0.308f, 0.805f } },
    { PathStep::cubic, { 0.462f, 0.938f, 0.652f, 0.915f, 0.808f, 0.775f } },
    { PathStep::cubic, { 1.07f, 0.425f, 0.697f, 0.012f, 0.292f, 0.26f } },
    { PathStep::close, {} },
};

constexpr PathStep redoArrow[] = {
    { PathStep::move, { 0.83f, 0.12f } },
    { PathStep::line, { 0.875f, 0.625f } },
    { PathStep::line, { 0.39f, 0.607f } },
    { PathStep::line, { 0.54f, 0.46f } },
    { PathStep::cubic, { 0.313f, 0.377f, 0.2f, 0.55f, 0.332f, 0.732f } },
    { PathStep::cubic, { 0.46f, 0.862f, 0.57f, 0.835f, 0.692f, 0.805f } },
    { PathStep::cubic, { 0.537f, 0.938f, 0.347f, 0.915f, 0.192f, 0.775f } },
    { PathStep::cubic, { -0.07f, 0.425f, 0.302f, 0.012f, 0.707f, 0.26f } },
    { PathStep::close, {} },
};

template <size_t n>
juce::Path Icon (const PathStep (&steps)[n], int w, float border)
{
    // The border is a fraction of the width: w = 40 with border 0.05 gives b = 2 and a 36-wide
    // box, so fraction 0.5 maps to 20.
    const float b = border * (float) w;
    // n comes from the array type, so the step count always matches the table.
    return BuildIcon (steps, (int) n, b, (float) w - 2.0f * b);
}

juce::Image IconImage (juce::Component& button, int w, juce::Colour frame, const juce::Path& icon,
                       const juce::FillType& fill)
{
    auto image = FramedImage (button, w, frame);
    juce::Graphics g (image);
    // The icon is filled on top of the framed background, with no stroke.
    g.setFillType (fill);
    g.fillPath (icon);
    return image;
}

/** The four images of a toggle: off-normal, off-over, on-normal, on-over. */
struct ToggleImages
{
    juce::Image offNormal, offOver, onNormal, onOver;
};

ToggleImages MakeToggleImages (juce::Component& button, const juce::Path& offIcon, const juce::FillType& offFill,
                               const juce::Path& onIcon, const juce::FillType& onFill)
{
    // All four images use the width the button has at the time of the call, so they are built
    // again after a resize.
    const int w = button.getWidth();
    const auto normal = SchemeColour (ColourScheme::normal);
    const auto highlight = SchemeColour (ColourScheme::highlight);
    // Normal images get the normal frame and over images the highlight frame. The icon and fill
    // come from the off or on state.
    return { IconImage (button, w, normal, offIcon, offFill), IconImage (button, w, highlight, offIcon, offFill),
             IconImage (button, w, normal, onIcon, onFill), IconImage (button, w, highlight, onIcon, onFill) };
}

/** Undo and redo: the arrow in the normal colour while off, green while on. */
ToggleImages MakeHistoryImages (juce::Component& button, const juce::Path& arrow)
{
    // The arrow is the same in both states; only the fill tells available from unavailable.
    return MakeToggleImages (button, arrow, juce::FillType (SchemeColour (ColourScheme::normal)), arrow,
                             juce::FillType (PlayingGradient (button.getWidth())));
}
} // namespace

//==============================================================================
void TextImageButton::CreateOneLineImages (const juce::String& text)
{
    const int w = getWidth();
    // One-line buttons never use the confirmation look.
    const auto looks = GetTextLooks (false);
    normalImage = OneLineImage (*this, w, looks.normal, text, true);
    overImage = OneLineImage (*this, w, looks.over, text, false);
    flashImage = OneLineImage (*this, w, looks.flash, text, false);
    // The three images are also kept in the members before they are installed as normal, over and
    // flash.
    InstallButtonImages (*this, normalImage, overImage, flashImage);
}

void TextImageButton::CreateTwoLineImages (const juce::String& line1, const juce::String& line2, bool confirmationLook)
{
    const int w = getWidth();
    const auto looks = GetTextLooks (confirmationLook);
    normalImage = TwoLineImage (*this, w, looks.normal, line1, line2);
    overImage = TwoLineImage (*this, w, looks.over, line1, line2);
    flashImage = TwoLineImage (*this, w, looks.flash, line1, line2);
    InstallButtonImages (*this, normalImage, overImage, flashImage);
}

//==============================================================================
StartStopButton::StartStopButton (const juce::String& name, bool shareable) : MultipleImageButton (name, shareable) {}

void StartStopButton::SetPlaying (bool isPlaying)
{
    playing = isPlaying;
    // The images are rebuilt at once, because the fill depends on playing.
    CreateImages();
    repaint();
}

void StartStopButton::CreateImages()
{
    const int w = getWidth();
    const float fw = (float) w;
    juce::Path triangle;
    DrawShape::PointerRight (triangle, 0.1f * fw, 0.1f * fw, 0.9f * fw, 0.8f * fw, 0.2f * fw);
    // The fill follows the state kept in playing, so SetPlaying must set that before CreateImages
    // runs.
    const juce::FillType fill (playing ? PlayingGradient (w) : StoppedGradient (w));
    normalImage = IconImage (*this, w, SchemeColour (ColourScheme::normal), triangle, fill);
    highlightImage = IconImage (*this, w, SchemeColour (ColourScheme::highlight), triangle, fill);
    // The highlight image serves as both the over image and the flash image.
    InstallButtonImages (*this, normalImage, highlightImage, highlightImage);
}

void StartStopButton::ResetToDefault() { SetPlaying (false); }

void StartStopButton::Execute (int64_t timeMs)
{
    // The press time goes out as its two 32-bit halves.
    if (auto* looper = Looper())
        looper->PostStartStop (Low (timeMs), High (timeMs));
}

//==============================================================================
PlayResyncButton::PlayResyncButton (const juce::String& name, bool shareable) : TextImageButton (name, shareable) {}

void PlayResyncButton::CreateImages() { CreateTwoLineImages (playLine1.ToString(), resyncLine2.ToString()); }

void PlayResyncButton::Execute (int64_t timeMs)
{
    if (auto* looper = Looper())
        looper->PostPlayResync (Low (timeMs), High (timeMs));
}

//==============================================================================
ResetLoopsButton::ResetLoopsButton (const juce::String& name, bool shareable, bool confirmation) :
    TextImageButton (name, shareable), confirmationLook (confirmation)
{
}

void ResetLoopsButton::CreateImages()
{
    // The confirmation button adds the suffix to the second line and draws in the confirmation
    // look.
    auto line2 = loopsLine2.ToString();

    if (confirmationLook)
        line2 += confirmationSuffix.ToString();

    CreateTwoLineImages (resetLine1.ToString(), line2, confirmationLook);
}

// The press time is ignored. A reset posts no time.
void ResetLoopsButton::Execute (int64_t)
{
    if (auto* looper = Looper())
        looper->PostResetLoops();
}

//==============================================================================
ResetMixButton::ResetMixButton (const juce::String& name, bool shareable) : TextImageButton (name, shareable) {}

void ResetMixButton::CreateImages() { CreateTwoLineImages (mixLine1.ToString(), mixLine2.ToString()); }

void ResetMixButton::Execute (int64_t)
{
    if (auto* looper = Looper())
        looper->PostResetMix();
}

//==============================================================================
EraseChannelButton::EraseChannelButton (const juce::String& name, bool shareable, int cursorIndex) :
    TextImageButton (name, shareable), cursor (cursorIndex)
{
}

void EraseChannelButton::CreateImages() { CreateTwoLineImages (eraseLine1.ToString(), eraseLine2.ToString()); }

// Erases the channel whose cursor index was given at construction.
void EraseChannelButton::Execute (int64_t)
{
    if (auto* looper = Looper())
        looper->PostEraseChannel (cursor);
}

//==============================================================================
MultiplyDurationButton::MultiplyDurationButton (const juce::String& name, bool shareable) :
    TextImageButton (name, shareable)
{
}

void MultiplyDurationButton::CreateImages() { CreateOneLineImages (multiplyText.ToString()); }

void MultiplyDurationButton::Execute (int64_t)
{
    if (auto* looper = Looper())
        looper->PostMultiplyDuration();
}

//==============================================================================
AddDurationButton::AddDurationButton (const juce::String& name, bool shareable) : TextImageButton (name, shareable) {}

void AddDurationButton::SetValue (int n)
{
    // Zero is shown as 1. Any other value appears as given after the + prefix.
    value = n == 0 ? 1 : n;
    CreateImages();
    // The caption holds the value, so the images are rebuilt before the repaint.
    repaint();
}

void AddDurationButton::CreateImages() { CreateOneLineImages (addPrefix.ToString() + juce::String (value)); }

void AddDurationButton::Execute (int64_t)
{
    if (auto* looper = Looper())
        looper->PostAddDuration();
}

//==============================================================================
NonRhythmicalLoopsButton::NonRhythmicalLoopsButton (const juce::String& name, bool shareable) :
    TextImageButton (name, shareable)
{
}

void NonRhythmicalLoopsButton::CreateImages() { CreateTwoLineImages (freeLine1.ToString(), freeLine2.ToString()); }

void NonRhythmicalLoopsButton::Execute (int64_t)
{
    if (auto* looper = Looper())
        looper->PostNonRhythmicalLoops();
}

//==============================================================================
LoopDivision1234Button::LoopDivision1234Button (int divisionToShow, const juce::String& name, bool shareable) :
    TextImageButton (name, shareable), division (divisionToShow)
{
}

// Division 1 to 4 lists that many numbers. Any other division leaves the second line blank.
juce::String LoopDivision1234Button::GetDivisionText (int division)
{
    switch (division)
    {
        case 1:
            return division1.ToString();
        case 2:
            return division2.ToString();
        case 3:
            return division3.ToString();
        case 4:
            return division4.ToString();
        default:
            return {};
    }
}

void LoopDivision1234Button::CreateImages()
{
    CreateTwoLineImages (divisionLine1.ToString(), GetDivisionText (division));
}

// The same command is posted whatever division the button shows.
void LoopDivision1234Button::Execute (int64_t)
{
    if (auto* looper = Looper())
        looper->PostLoopDivision();
}

//==============================================================================
void ArrowImageButton::InstallImages (const juce::Image& offNormal, const juce::Image& offOver,
                                      const juce::Image& onNormal, const juce::Image& onOver)
{
    // All four images are stored before SelectImages runs.
    offNormalImage = offNormal;
    offOverImage = offOver;
    onNormalImage = onNormal;
    onOverImage = onOver;
    SelectImages (false);
}

UndoButton::UndoButton (const juce::String& name, bool shareable) : ArrowImageButton (name, shareable, false, 2) {}

// The kind argument is ignored. Undo and redo post plain commands.
void UndoButton::Execute (int32_t, int64_t)
{
    if (auto* looper = Looper())
        looper->PostUndo();
}

void UndoButton::CreateImages()
{
    // Undo and redo keep a border of 0.05 w around their arrow.
    const auto images = MakeHistoryImages (*this, Icon (undoArrow, getWidth(), 0.05f));
    InstallImages (images.offNormal, images.offOver, images.onNormal, images.onOver);
}

RedoButton::RedoButton (const juce::String& name, bool shareable) : ArrowImageButton (name, shareable, false, 2) {}

void RedoButton::Execute (int32_t, int64_t)
{
    if (auto* looper = Looper())
        looper->PostRedo();
}

void RedoButton::CreateImages()
{
    const auto images = MakeHistoryImages (*this, Icon (redoArrow, getWidth(), 0.05f));
    InstallImages (images.offNormal, images.offOver, images.onNormal, images.onOver);
}

//==============================================================================
ChangePlaybackDirectionButton::ChangePlaybackDirectionButton (const juce::String& name, bool shareable) :
    ArrowImageButton (name, shareable, true, 0)
{
}

void ChangePlaybackDirectionButton::Execute (int32_t kind, int64_t)
{
    // The direction button passes on the kind it receives.
    if (auto* looper = Looper())
        looper->PostChangePlaybackDirection (kind);
}

void ChangePlaybackDirectionButton::CreateImages()
{
    const int w = getWidth();
    const juce::FillType fill (SchemeColour (ColourScheme::normal));
    // Both direction arrows use a border of 0.1 w and the normal fill. Only the arrow shape tells
    // the two states apart.
    const auto images =
        MakeToggleImages (*this, Icon (forwardArrow, w, 0.1f), fill, Icon (reverseArrow, w, 0.1f), fill);
    InstallImages (images.offNormal, images.offOver, images.onNormal, images.onOver);
}
} // namespace Work
