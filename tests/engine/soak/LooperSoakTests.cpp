/*
 * Tests the soak's generator and runner together. Scripts must depend only on seed, index and
 * profile. Generated scripts of both profiles must pass the scenario checks, and small-block
 * scripts must keep every block size in range with exactly one pool. Scenario checks must also
 * turn an overflowing run into a failure with a located message. RunScript feeds a script's text
 * to the runner, drops its normal output and hands back its error text and status.
 */
#include "engine/scenario/LooperScenario.h"
#include "engine/soak/LooperScriptGenerator.h"

#include <gtest/gtest.h>

#include <sstream>

using Work::Testing::GenerateLooperScript;
using Work::Testing::RunLooperScenario;
using Work::Testing::SoakProfile;

namespace
{
// Replaces the errors argument on each call, so a caller can reuse one string across runs.
int RunScript (const std::string& script, std::string& errors)
{
    std::istringstream in (script);
    std::ostringstream out, err;
    const int status = RunLooperScenario (in, out, err);
    errors = err.str();
    return status;
}
} // namespace

TEST (LooperSoak, ScriptsFollowFromSeedAndIndex)
{
    EXPECT_EQ (GenerateLooperScript (7, 3).text, GenerateLooperScript (7, 3).text);
    // These hold for these particular seeds and indexes. They do not prove that distinct inputs
    // always give distinct text.
    EXPECT_NE (GenerateLooperScript (7, 3).text, GenerateLooperScript (7, 4).text);
    EXPECT_NE (GenerateLooperScript (7, 3).text, GenerateLooperScript (8, 3).text);
}

TEST (LooperSoak, GeneratedScriptsAreValidAndPassTheChecks)
{
    for (const auto profile : { SoakProfile::standard, SoakProfile::smallBlocks })
        for (uint64_t index = 0; index < 4; ++index)
        {
            // A fixed seed makes any failure here reproducible with the soak's --print option.
            const auto script = GenerateLooperScript (20261213, index, profile);
            EXPECT_GT (script.posts, 0);
            EXPECT_GT (script.blocks, 0);

            std::string errors;
            EXPECT_EQ (RunScript (script.text, errors), 0) << "script " << index << ": " << errors;
        }
}

TEST (LooperSoak, TheSmallBlockProfileKeepsBlocksSmallAndPoolsReserved)
{
    for (uint64_t index = 0; index < 50; ++index)
    {
        const auto script = GenerateLooperScript (424242, index, SoakProfile::smallBlocks);
        std::istringstream lines (script.text);
        std::string line;
        int pools = 0;

        while (std::getline (lines, line))
        {
            std::istringstream words (line);
            std::string keyword;
            int value = 0;
            // If no number follows the keyword, value stays 0. A block line without a size
            // therefore fails the 1 to 32 range check.
            words >> keyword >> value;

            if (keyword == "block")
                EXPECT_TRUE (value >= 1 && value <= 32) << line;
            else if (keyword == "pool")
                ++pools;
        }

        // Counts "pool" lines, so a script with no pool or with a second pool both fail.
        EXPECT_EQ (pools, 1) << "script " << index;
    }

    SoakProfile profile = SoakProfile::standard;
    EXPECT_TRUE (Work::Testing::ParseSoakProfile ("small-blocks", profile));
    EXPECT_EQ (profile, SoakProfile::smallBlocks);
    EXPECT_FALSE (Work::Testing::ParseSoakProfile ("tiny", profile));
}

TEST (LooperSoak, ChecksReportBrokenInvariants)
{
    // An absurdly loud input recorded twice over overflows the floats.
    const auto overflowing = "block 100\ninput 0 const 3e38\nsetting latency-compensation 0\ncheck\n"
                             "post PunchInOut 0 1 0\nrun 3\npost PunchInOut 0 1 0\nrun 4\n"
                             "post PunchInOut 0 1 0\nrun 20\n";
    std::string errors;
    EXPECT_EQ (RunScript (overflowing, errors), 1);
    EXPECT_EQ (errors.rfind ("line 10: check failed: ", 0), 0u) << errors;
    EXPECT_NE (errors.find ("not finite"), std::string::npos) << errors;

    // Without the checks the same script runs to its end.
    std::string withoutChecks = overflowing;
    // Removes the six characters of "check\n", the only statement that turns the checks on.
    withoutChecks.erase (withoutChecks.find ("check\n"), 6);
    EXPECT_EQ (RunScript (withoutChecks, errors), 0) << errors;
}
