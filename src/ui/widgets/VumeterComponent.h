#pragma once

#include "core/GuiTimer.h"
#include "engine/audio/LevelMeterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Work
{
/**
    A level meter: a vertical bar with a held peak mark, drawn by the shared
    VumeterRenderer.

    The audio half is the LevelMeterState, which the audio host feeds block by
    block on the audio thread (register GetState() with it). On the GUI tick the
    component takes the newest level and peak over and repaints only the rows that
    changed, and only on one tick in the timer's refresh divisor: meters with
    serials 2k and 2k + 1 share a tick phase. A meter without a GUI timer refreshes
    on every tick. Everything but the state is message-thread data.
*/
class VumeterComponent : public juce::Component, public GuiTimerClient
{
public:
    /** style false: the wide bar; true: the narrow one. */
    explicit VumeterComponent (bool style);

    /** Audio thread: one block, passed to the state. */
    void ProcessBlock (const float* samples, int numSamples, int sampleRate, float gain) noexcept
    {
        state.ProcessBlock (samples, numSamples, sampleRate, gain);
    }

    /** Audio thread: recomputes the window and clears the meter. */
    void Reset (int numSamples, int sampleRate) noexcept { state.Reset (numSamples, sampleRate); }

    LevelMeterState& GetState() noexcept { return state; }

    /** The timer that ticks the meter; its tick count picks the refresh phase. */
    void SetGuiTimer (GuiTimer* timer) noexcept { guiTimer = timer; }

    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;
    void paint (juce::Graphics& g) override;

    uint32_t GetSerial() const noexcept { return serial; }
    float GetDrawLevelDb() const noexcept { return drawLevelDb; }
    float GetDrawPeakDb() const noexcept { return drawPeakDb; }

    /** Counts meters as they are made; each takes the next serial. */
    static int32_t SerialCounter;

private:
    /** The top row of a bar of this component's height showing db. */
    int TopOf (float db) const noexcept;

    LevelMeterState state;
    float shownLevelDb = LevelMeterState::initialDb, shownPeakDb = LevelMeterState::initialDb;
    const bool style;
    const uint32_t serial;
    GuiTimer* guiTimer = nullptr;
    float drawLevelDb = LevelMeterState::initialDb, drawPeakDb = LevelMeterState::initialDb;
    bool painted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VumeterComponent)
};
} // namespace Work
