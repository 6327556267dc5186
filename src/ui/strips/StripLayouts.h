#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Work
{
/**
    Where the children of the strips of the main view go for one button size s.

    The loop-channel strips, the input strips and the mix-bus strips share one
    panel design (a rounded panel with a centred window) and line their meters up
    across the view, so their geometry is computed here, apart from the components,
    from s and the two meter widths of the meter renderer (m0 for the mono style,
    m1 for the stereo style). Every value is truncated to an integer as it is
    computed. Pure functions: no component, no thread.
*/
struct LoopChannelLayout
{
    int width = 0, height = 0;
    juce::Rectangle<int> hole;
    juce::Rectangle<int> meters[2];    ///< one for a mono channel, two for a stereo one
    juce::Rectangle<int> volumeSlider; ///< empty without a volume slider
    juce::Rectangle<int> panSlider;    ///< empty without a pan slider
    juce::Rectangle<int> mute, solo;
    juce::Array<juce::Rectangle<int>> busSelectors; ///< one per bus with two buses or more
    int meterCount = 0;

    /** The strip for button size s; busCount below 2 makes no bus selectors. */
    static LoopChannelLayout Compute (int s, bool mono, bool withVolume, bool withPan, int busCount, int m0, int m1);

    /** 0.75 s rounded up to an even number: the width of every strip. */
    static int StripWidth (int s) noexcept;
};

struct InputChannelLayout
{
    int width = 0, height = 0;
    juce::Rectangle<int> hole;
    juce::Rectangle<int> meters[2];
    juce::Rectangle<int> button;
    int meterCount = 0;

    static InputChannelLayout Compute (int s, bool mono, int m0, int m1);
};

/** A mix-bus strip copies the size and rows of the first loop-channel strip. */
struct MixBusLayout
{
    int width = 0, height = 0;
    juce::Rectangle<int> hole;
    juce::Rectangle<int> meterA, meterB, volumeSlider, effectButton;
    juce::Rectangle<int> toMainButton;
    juce::Rectangle<int> nameBand; ///< where the loop strips show their bus selectors; empty when they have none

    static MixBusLayout Compute (int s, const LoopChannelLayout& firstLoopStrip, int m0, int m1);
};
} // namespace Work
