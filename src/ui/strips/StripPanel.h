#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Work
{
/**
    The panel of the input and loop-channel strips: a rounded rectangle with a
    window cut out of its middle, filled with the colours of the inputs that sound
    on the channel, or glowing red while the channel records. Message thread.
*/
namespace StripPanel
{
/** The w x h panel, corner 0.2 w, with a centred hole. */
juce::Path CreateShape (int w, int h, int holeWidth, int holeHeight);

/** White at (w/3, h/3) through yellow to red at the top-left corner. */
juce::FillType CreateArmedFill (int w, int h);

/** One colour per input set in sourceMask (the first four), blended from the
    bottom-right corner to the top-left one; entry 3 of the scheme for none. Dimmed
    colours are moved 0.7 of the way toward the background. */
juce::FillType CreateSourceFill (uint32_t sourceMask, bool dimmed, int w, int h);

/** Fills the panel: armed wins over the source colours. */
void Paint (juce::Graphics& g, int w, int h, int holeWidth, int holeHeight, bool armed, uint32_t sourceMask,
            bool dimmed);
} // namespace StripPanel
} // namespace Work
