/*
 * Checks that ServerAnswerWatch::GapMs turns a block period into a gap of about four periods, with
 * a floor of 50 ms: for example, 1024/48 ms (about 21.3 ms) gives 85.
 */
#include "engine/audio/ServerAnswerWatch.h"

#include <gtest/gtest.h>

#include <utility>

namespace Work
{
namespace
{
TEST (ServerAnswerWatchTests, TheGapIsAFewBlockPeriodsAndNeverUnderFiftyMilliseconds)
{
    const std::pair<double, int64_t> cases[] = {
        { 0.0, 50 }, // before the first block
        { 256.0 / 48.0, 50 },
        { 12.5, 50 },
        { 1024.0 / 48.0, 85 },
        { 8192.0 / 22.05, 1486 },
    };

    for (const auto& [periodMs, gapMs] : cases)
        EXPECT_EQ (ServerAnswerWatch::GapMs (periodMs), gapMs) << periodMs;
}
} // namespace
} // namespace Work
