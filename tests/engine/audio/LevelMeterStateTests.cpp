/*
 * Checks LevelMeterState. The meter turns each processed block into one RMS value. Its level is
 * the decibels of the mean of the last few block values. Its peak holds the highest level for a
 * number of blocks, then follows the level again. Reset fixes the window and hold lengths from the
 * duration of one block, and Silence clears the shown values and the window.
 */
#include "engine/audio/LevelMeterState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Work
{
namespace
{
TEST (LevelMeterStateTests, WindowAndHoldFollowTheBlockDuration)
{
    struct Case
    {
        int numSamples, sampleRate;
        uint32_t window, hold;
    };

    // 512 samples at 44100 Hz last about 11.6 ms, so 4 blocks span about 46 ms and 44 blocks about
    // 511 ms. 16 samples at 96000 Hz get a window of only 64 blocks, although each block lasts
    // about 0.17 ms. A zero length or a zero rate gives one block of each.
    const Case cases[] = {
        { 512, 44100, 4, 44 },  { 4096, 44100, 1, 6 }, { 16, 96000, 64, 3000 },
        { 64, 48000, 30, 375 }, { 0, 44100, 1, 1 },    { 512, 0, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numSamples << " samples at " << c.sampleRate);
        LevelMeterState meter;
        meter.Reset (c.numSamples, c.sampleRate);
        EXPECT_EQ (meter.GetWindowBlocks(), c.window);
        EXPECT_EQ (meter.GetPeakHoldBlocks(), c.hold);
        EXPECT_EQ (meter.GetLevelDb(), -100.0f);
        EXPECT_EQ (meter.GetPeakDb(), -100.0f);
    }
}

std::vector<float> Constant (int n, float value) { return std::vector<float> ((size_t) n, value); }

TEST (LevelMeterStateTests, LevelIsTheDecibelsOfTheWindowsMeanBlockRms)
{
    LevelMeterState sine;
    std::vector<float> wave (512);

    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = (float) std::sin (2.0 * 3.14159265358979 * (double) i / 64.0);

    for (int block = 0; block < 4; ++block)
        sine.ProcessBlock (wave.data(), 512, 44100, 1.0f);

    // The sine has a period of 64 samples, so each block holds whole periods and its RMS is 1/√2,
    // about -3.01 dB.
    EXPECT_NEAR (sine.GetLevelDb(), -3.01f, 0.01f);

    LevelMeterState meter;
    const auto loud = Constant (512, 1.0f);
    const auto silent = Constant (512, 0.0f);

    meter.ProcessBlock (silent.data(), 512, 44100, 1.0f);
    EXPECT_EQ (meter.GetLevelDb(), LevelMeterState::silenceDb);

    meter.ProcessBlock (loud.data(), 512, 44100, 1.0f);
    // The window's three empty slots count as zero, so the mean is 1/4, and 20·log10(0.25) is
    // about -12.04 dB.
    EXPECT_NEAR (meter.GetLevelDb(), -12.04f, 0.01f); // one loud block among four

    meter.ProcessBlock (loud.data(), 512, 44100, 0.5f);
    // The gain argument of 0.5 scales this block's RMS, so the four slots hold 0, 0, 1 and 0.5.
    EXPECT_NEAR (meter.GetLevelDb(), 20.0f * std::log10 (1.5f / 4.0f), 0.01f);

    // Four silent blocks push both loud blocks out of the window.
    for (int block = 0; block < 4; ++block)
        meter.ProcessBlock (silent.data(), 512, 44100, 1.0f);

    EXPECT_EQ (meter.GetLevelDb(), LevelMeterState::silenceDb);
}

TEST (LevelMeterStateTests, PeakIsHeldForTheHoldThenFollowsTheLevel)
{
    LevelMeterState meter;
    const auto loud = Constant (512, 1.0f);
    const auto silent = Constant (512, 0.0f);

    // Fill the window so the loud level is 0 dB.
    for (int block = 0; block < 4; ++block)
        meter.ProcessBlock (loud.data(), 512, 44100, 1.0f);

    ASSERT_EQ (meter.GetPeakDb(), 0.0f);

    // The hold is 44 blocks at this size, so the peak stays at 0 dB through each of them while the
    // level falls.
    for (int block = 1; block <= 44; ++block)
    {
        meter.ProcessBlock (silent.data(), 512, 44100, 1.0f);
        ASSERT_EQ (meter.GetPeakDb(), 0.0f) << "silent block " << block;
    }

    // The 45th silent block ends the hold; the window is all silent by then, so the peak drops to
    // the level.
    meter.ProcessBlock (silent.data(), 512, 44100, 1.0f);
    EXPECT_EQ (meter.GetPeakDb(), LevelMeterState::silenceDb);
}

TEST (LevelMeterStateTests, EmptyBlocksZeroRatesAndNonFiniteSamplesAreHarmless)
{
    LevelMeterState meter;
    const auto loud = Constant (512, 1.0f);

    meter.ProcessBlock (loud.data(), 0, 44100, 1.0f);
    EXPECT_EQ (meter.GetLevelDb(), -100.0f);

    // Rate 0 (no device yet): a one-block window.
    meter.ProcessBlock (loud.data(), 512, 0, 1.0f);
    // With rate 0 the window is one block, so the level is that of the last block alone.
    EXPECT_EQ (meter.GetWindowBlocks(), 1u);
    EXPECT_EQ (meter.GetLevelDb(), 0.0f);

    auto broken = Constant (512, 0.5f);
    broken[10] = std::numeric_limits<float>::quiet_NaN();
    // One NaN sample makes the whole block read as silence.
    meter.ProcessBlock (broken.data(), 512, 0, 1.0f);
    EXPECT_EQ (meter.GetLevelDb(), LevelMeterState::silenceDb);

    broken[10] = std::numeric_limits<float>::infinity();
    meter.ProcessBlock (broken.data(), 512, 0, 1.0f);
    EXPECT_EQ (meter.GetLevelDb(), LevelMeterState::silenceDb);

    // The non-finite blocks leave nothing behind: one clean loud block reads 0 dB again.
    meter.ProcessBlock (loud.data(), 512, 0, 1.0f);
    EXPECT_EQ (meter.GetLevelDb(), 0.0f);
}

TEST (LevelMeterStateTests, SilenceShowsSilenceAndTheNextBlockStartsAWindowOfItsOwn)
{
    LevelMeterState meter;
    const auto loud = Constant (512, 1.0f);
    const auto quiet = Constant (512, 0.01f);

    for (int block = 0; block < 8; ++block)
        meter.ProcessBlock (loud.data(), 512, 44100, 1.0f);

    // While no block arrives the message thread silences the meter.
    meter.Silence();
    EXPECT_EQ (meter.GetLevelDb(), LevelMeterState::silenceDb);
    EXPECT_EQ (meter.GetPeakDb(), LevelMeterState::silenceDb);

    // The loud blocks before do not count in the first block after: its window of
    // four blocks starts from silence, as after any restart.
    meter.ProcessBlock (quiet.data(), 512, 44100, 1.0f);
    // After Silence the window starts empty, so one block of 0.01 gives a mean of 0.0025, about
    // -52 dB, and the peak equals that level.
    const float expectedDb = 20.0f * std::log10 (0.01f / 4.0f);
    EXPECT_NEAR (meter.GetLevelDb(), expectedDb, 0.01f);
    EXPECT_NEAR (meter.GetPeakDb(), expectedDb, 0.01f);
}
} // namespace
} // namespace Work
