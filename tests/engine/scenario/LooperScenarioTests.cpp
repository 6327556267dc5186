/*
 * Runs the looper scenario runner under gtest. Every .txt script in the scenario directory must
 * end with status 0 and print exactly the text of its .expected twin. Malformed scripts must end
 * with status 2 and an error that starts with the offending line. The record and record-mix
 * statements must write float WAV files, whose header fields and chosen samples are read back byte
 * by byte. RunScript gives each case fresh string streams, so no output leaks between cases.
 */
#include "engine/scenario/LooperScenario.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using Work::Testing::RunLooperScenario;

namespace
{
std::string ReadFile (const std::filesystem::path& path)
{
    std::ifstream file (path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Returns the runner's status and hands both streams back as strings, so a failed expectation can
// print the error text.
int RunScript (const std::string& script, std::string& output, std::string& errors)
{
    std::istringstream in (script);
    std::ostringstream out, err;
    const int status = RunLooperScenario (in, out, err);
    output = out.str();
    errors = err.str();
    return status;
}
} // namespace

TEST (LooperScenario, ScriptsGiveTheirExpectedOutput)
{
    int scripts = 0;

    // Directory order is not fixed, so each script is checked on its own and SCOPED_TRACE names
    // the file in any failure.
    for (const auto& entry : std::filesystem::directory_iterator (TORNAVEL_SCENARIO_DIR))
    {
        if (entry.path().extension() != ".txt")
            continue;

        SCOPED_TRACE (entry.path().filename().string());
        std::string output, errors;
        EXPECT_EQ (RunScript (ReadFile (entry.path()), output, errors), 0) << errors;

        // A copy, because replace_extension changes the path in place and entry is const.
        auto expected = entry.path();
        EXPECT_EQ (output, ReadFile (expected.replace_extension (".expected")));
        ++scripts;
    }

    // Keeps a wrong or empty directory from passing with no scripts checked.
    EXPECT_GE (scripts, 5);
}

TEST (LooperScenario, ScriptErrorsNameTheLine)
{
    const std::pair<const char*, const char*> cases[] = {
        { "run 1\nrate 44100\n", "line 2:" },
        { "# comment\n\npost Fly 1\n", "line 3:" },
        { "post Mute 1\n", "line 1:" },
        { "input 2 const 1\n", "line 1:" },
        { "setting loop-division 5\n", "line 1:" },
        { "run 1 2\n", "line 1:" },
        { "block 4097\n", "line 1:" },
        { "run 1\npool 1024\n", "line 2:" },
        { "device 48000 2 2 0\n", "line 1:" },
        { "run 1\nmeters off\n", "line 2:" },
    };

    for (const auto& [script, line] : cases)
    {
        std::string output, errors;
        EXPECT_EQ (RunScript (script, output, errors), 2) << script;
        // rfind with position 0 returns 0 only when the error text begins with the prefix.
        EXPECT_EQ (errors.rfind (line, 0), 0u) << errors;
    }
}

TEST (LooperScenario, RecordsTheLoopChannelsAsFloatWav)
{
    const auto path = std::filesystem::temp_directory_path() / "looper-scenario-record.wav";
    std::string output, errors;
    // The two PunchInOut posts are three blocks apart, and six blocks of 100 samples give 600
    // frames. The script sets no rate, and the header still reports 48000.
    const auto script =
        "block 100\ninput 0 const 0.5\nrecord " + path.string() +
        "\nsetting latency-compensation 0\npost PunchInOut 0 1 0\nrun 3\npost PunchInOut 0 1 0\nrun 3\n";
    ASSERT_EQ (RunScript (script, output, errors), 0) << errors;

    std::ifstream file (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::filesystem::remove (path);

    // 44 header bytes plus 600 frames × 8 channels × 4 bytes per float.
    ASSERT_EQ (bytes.size(), 44u + 600u * 8u * 4u);
    EXPECT_EQ (std::string (bytes.data(), 4), "RIFF");
    EXPECT_EQ (std::string (bytes.data() + 36, 4), "data");

    // Canonical RIFF/WAVE offsets: 20 is the format tag, 22 the channel count, 24 the sample rate
    // and 40 the data size.
    auto u32 = [&] (size_t at) { return juce::ByteOrder::littleEndianInt (bytes.data() + at); };
    EXPECT_EQ (u32 (24), 48000u);
    EXPECT_EQ (u32 (40), 600u * 32u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes.data() + 20), 3) << "IEEE float";
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes.data() + 22), 8);

    // Channel 0 of the last frame: the main loop plays back the recorded 0.5.
    float sample = 0;
    // Frames are interleaved, so channel 0 of frame 599 starts at 44 + 599 × 8 × 4 bytes.
    std::memcpy (&sample, bytes.data() + 44 + (size_t) (599 * 8) * 4, 4);
    EXPECT_FLOAT_EQ (sample, 0.5f);
}

TEST (LooperScenario, RecordsTheStereoMixWithInputThru)
{
    const auto path = std::filesystem::temp_directory_path() / "looper-scenario-record-mix.wav";
    std::string output, errors;
    const auto script = "block 100\ninput 0 const 0.5\ninput 1 const -0.25\nsetting input-thru 1\n"
                        "setting latency-compensation 0\nrecord-mix " +
                        path.string() + "\npost PunchInOut 0 1 0\nrun 3\npost PunchInOut 0 1 0\nrun 3\n";
    ASSERT_EQ (RunScript (script, output, errors), 0) << errors;

    std::ifstream file (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::filesystem::remove (path);

    // The same 600 frames, now with 2 channels.
    ASSERT_EQ (bytes.size(), 44u + 600u * 2u * 4u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes.data() + 22), 2);

    auto frame = [&] (size_t index, int channel)
    {
        float sample = 0;
        // Interleaved stereo: sample (index, channel) sits at 44 + (index × 2 + channel) × 4
        // bytes.
        std::memcpy (&sample, bytes.data() + 44 + (index * 2 + (size_t) channel) * 4, 4);
        return sample;
    };

    // While the first loop records, the mix is silent and the outputs carry the inputs.
    EXPECT_EQ (frame (0, 0), 0.5f);
    EXPECT_EQ (frame (0, 1), -0.25f);

    // Then the loop plays on the centre pan, with the inputs added.
    EXPECT_NEAR (frame (599, 0), 0.5f * 0.7115f + 0.5f, 1e-4f);
    EXPECT_NEAR (frame (599, 1), 0.5f * 0.7027f - 0.25f, 1e-4f);
}
