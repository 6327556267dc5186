#pragma once

namespace Work
{
/*
    Small routines on 32-bit float samples and levels. Any thread: they allocate
    nothing and keep no state, so the audio thread calls them for every block.
*/

/** x[i] *= i / n: from silence on the first sample to (n - 1) / n on the last. */
void ApplyFadeIn (float* x, int n);

/** x[i] *= (n - i) / n: from full level on the first sample to 1 / n on the last. */
void ApplyFadeOut (float* x, int n);

void ApplyFadeInChannels (float** channels, int numChannels, int n);
void ApplyFadeOutChannels (float** channels, int numChannels, int n);

/** 20 log10 (gain); exactly -100000 (silence) below 0.000001. */
float GainToDecibels (float gain);

/** The inverse of GainToDecibels. */
float DecibelsToGain (float decibels);

/** Root mean square of n samples; 0 for no samples. */
float GetRms (const float* x, unsigned n);
} // namespace Work
