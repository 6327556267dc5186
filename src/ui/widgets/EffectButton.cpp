/*
 * Draws the mix-bus effect button as a rounded box with a centred label, and answers a mouse press
 * by showing a message dialog.
 */
#include "ui/widgets/EffectButton.h"

#include "ui/look/DrawShape.h"
#include "ui/look/UiColours.h"
#include "core/ScrambledText.h"
#include "dialogs/Dialogs.h"

namespace Work
{
namespace
{
constexpr auto effectLabel = ScrambleText<9> ("FX");
constexpr auto effectMessage = ScrambleText<64> ("Effects are not available in this version");
} // namespace

EffectButton::EffectButton (int busIndexToUse) : busIndex (busIndexToUse) { UpdateName(); }

void EffectButton::UpdateName() { label = effectLabel.ToString(); }

void EffectButton::mouseDown (const juce::MouseEvent&) { Dialogs::Message (effectMessage.ToString()); }

// The font is 30% and each side margin 12% of the width: at 50 pixels wide the text is 15 high in
// a 38-pixel box, squeezed if needed onto one line.
void EffectButton::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto normal = GetSchemeColour (3);

    DrawRoundedBox (this, g, w, h, normal);

    g.setFont (juce::Font ((float) w * 0.3f, juce::Font::bold));
    g.setColour (normal);
    const int m = (int) ((float) w * 0.2f * 0.6f);
    g.drawFittedText (label, m, 0, w - 2 * m, h, juce::Justification::centred, 1, 0.01f);
}
} // namespace Work
