// looper-soak [--profile P] [--seed N] [--scripts N] [--seconds S] [--dir DIR]: runs
// random scenario scripts of profile P (standard or small-blocks) with the checks on
// until a budget is spent. The script being run is kept in DIR/looper-soak-current.txt
// (a crash leaves it there); a failed check copies it to
// DIR/looper-soak-failure-SEED-INDEX.txt (-PROFILE-SEED-INDEX for small-blocks) and
// ends with status 1. looper-soak [--profile P] --seed N --print INDEX prints script
// INDEX of that seed instead.

#include "engine/scenario/LooperScenario.h"
#include "engine/soak/LooperScriptGenerator.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

namespace
{
/** Discards what is written to it. */
class NullBuffer : public std::streambuf
{
protected:
    // Returning c rather than EOF tells the stream every character was taken, so the stream never
    // enters a failed state. xsputn likewise reports all n characters as written.
    int overflow (int c) override { return c; }
    std::streamsize xsputn (const char*, std::streamsize n) override { return n; }
};

// Returns 2, so a usage error is told apart from a failed check, which ends with 1.
int Usage()
{
    std::cerr << "usage: looper-soak [--profile standard|small-blocks] [--seed N] [--scripts N] [--seconds S] "
                 "[--dir DIR] | [--profile P] [--seed N] --print INDEX\n";
    return 2;
}

// Truncates on open, so each script replaces the previous script's text in the same file.
void Write (const std::filesystem::path& path, const std::string& text)
{
    std::ofstream file (path, std::ios::trunc);
    file << text;
}
} // namespace

int main (int argc, char** argv)
{
    // Combines two draws into the low and high 32 bits to make a 64-bit default seed. The run
    // prints it at the start, so a run without --seed can still be repeated.
    uint64_t seed = std::random_device {}() ^ ((uint64_t) std::random_device {}() << 32);
    uint64_t maxScripts = UINT64_MAX;
    double seconds = 60.0;
    std::filesystem::path dir = ".";
    auto profile = Work::Testing::SoakProfile::standard;
    std::string profileName = "standard";

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];

        // Every option takes a value, so an option at the end of the line with nothing after it
        // gives the usage message.
        if (i + 1 >= argc)
            return Usage();

        const char* value = argv[++i];

        if (option == "--profile")
        {
            profileName = value;

            if (!Work::Testing::ParseSoakProfile (profileName, profile))
                return Usage();
        }
        else if (option == "--seed")
            seed = std::strtoull (value, nullptr, 10);
        else if (option == "--scripts")
            maxScripts = std::strtoull (value, nullptr, 10);
        else if (option == "--seconds")
            seconds = std::strtod (value, nullptr);
        else if (option == "--dir")
            dir = value;
        else if (option == "--print")
        {
            // Uses the profile and seed parsed so far, so --profile and --seed must come before
            // --print on the command line to take effect.
            std::cout << Work::Testing::GenerateLooperScript (seed, std::strtoull (value, nullptr, 10), profile).text;
            return 0;
        }
        else
            return Usage();
    }

    std::filesystem::create_directories (dir);
    const auto current = dir / "looper-soak-current.txt";
    // Kept empty for the standard profile so its file names have no profile part. For example,
    // small-blocks with seed 5 failing at index 12 gives
    // looper-soak-failure-small-blocks-5-12.txt.
    const std::string named = profile == Work::Testing::SoakProfile::standard ? "" : profileName + "-";
    std::cout << "looper-soak: " << profileName << " profile, seed " << seed << std::endl;

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };
    uint64_t scripts = 0;
    int64_t posts = 0, blocks = 0;
    NullBuffer nothing;
    std::ostream discarded (&nothing);

    // Both budgets are tested before each script, so the last script can run past the seconds
    // limit. The loop counter is also the script index, so a failing index can be reproduced with
    // --print.
    for (; scripts < maxScripts && elapsed() < seconds; ++scripts)
    {
        const auto script = Work::Testing::GenerateLooperScript (seed, scripts, profile);
        // Written before the run starts, so the file already holds this script if the process dies
        // during it.
        Write (current, script.text);

        std::istringstream in (script.text);
        std::ostringstream errors;

        // The scenario's normal output goes to the discarding stream. Only its error text is kept
        // for the failure report.
        if (Work::Testing::RunLooperScenario (in, discarded, errors) != 0)
        {
            const auto saved = dir / ("looper-soak-failure-" + named + std::to_string (seed) + "-" +
                                      std::to_string (scripts) + ".txt");
            Write (saved, script.text);
            std::cout << "looper-soak: FAILED script " << scripts << " of seed " << seed << ": " << errors.str()
                      << "looper-soak: the script is in " << saved.string() << std::endl;
            return 1;
        }

        // Totals count only scripts that passed, because a failure returns before reaching here.
        posts += script.posts;
        blocks += script.blocks;
    }

    // Reached only when no check failed, so the current-script file is deleted only after a clean
    // run.
    std::filesystem::remove (current);
    std::cout << "looper-soak: " << scripts << " scripts, " << posts << " posts, " << blocks << " blocks in "
              << (int) elapsed() << " s without a failure (seed " << seed << ")" << std::endl;
    return 0;
}
