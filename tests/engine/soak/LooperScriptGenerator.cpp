/*
 * Builds random looper scenario scripts for soak runs. The seed, index and profile decide the
 * whole script. A header fixes rate, block, latency, pool, checking, the inputs and a few
 * settings. Then come 20 to 300 weighted random steps, and last a StartStop, a long run and a
 * dump. Generator tracks the current block size and the blocks and samples written, so run
 * statements stay within the budgets. Post arguments are mostly in range, but sometimes just
 * outside it or extreme.
 */
#include "engine/soak/LooperScriptGenerator.h"

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>
#include <vector>

namespace Work::Testing
{
namespace
{
// Two inputs and eight loop channels, as in the scenario looper, with one cursor and one mix bus.
constexpr int inputCount = 2, loopChannelCount = 8, cursorCount = 1, busCount = 1;
// Once either budget is reached, Generate adds no more steps, only the closing lines.
constexpr int64_t sampleBudget = 4'000'000, blockBudget = 40'000;

/** What an argument counts: its valid values are 0 .. count - 1 (or lo .. hi). */
struct Argument
{
    // Both bounds are inclusive.
    int lo, hi;
};

struct Poster
{
    const char* name;
    int weight;
    // Only timed posts may get an "@ offset" suffix.
    bool timed;
    std::vector<Argument> arguments;
};

const std::vector<Poster>& Posters()
{
    const Argument input { 0, inputCount - 1 }, channels { 1, 2 }, cursor { 0, cursorCount - 1 },
        strip { 0, loopChannelCount - 1 }, mode { 0, 2 }, flag { 0, 1 }, bus { 0, busCount - 1 };

    // Built once. The weights add up to 100, so each weight is the poster's chance in percent. Raw
    // takes a first number from 999 to 1030 and three arguments from -2 to 9.
    static const std::vector<Poster> posters = {
        { "PunchInOut", 30, true, { input, channels, cursor } },
        { "Undo", 5, false, {} },
        { "Redo", 3, false, {} },
        { "StartStop", 10, true, {} },
        { "PlayResync", 4, true, {} },
        { "MultiplyDuration", 3, false, {} },
        { "AddDuration", 3, false, {} },
        { "ChangePlaybackDirection", 4, false, { mode } },
        { "MoveCursor", 6, true, { cursor, flag } },
        { "SelectLoopChannel", 6, true, { strip } },
        { "Mute", 4, false, { strip, mode } },
        { "Solo", 3, false, { strip, mode } },
        { "SelectMixBus", 2, false, { strip, bus } },
        { "ResetLoops", 4, false, {} },
        { "NonRhythmicalLoops", 3, false, {} },
        { "LoopDivision", 4, false, {} },
        { "EraseChannel", 3, false, { cursor } },
        { "Raw", 3, true, { { 999, 1030 }, { -2, 9 }, { -2, 9 }, { -2, 9 } } },
    };

    return posters;
}

class Generator
{
public:
    // The index is multiplied by an odd constant and XORed with the seed and a second constant, so
    // each index of one seed starts its own stream, and the same three inputs give the same
    // script.
    Generator (uint64_t seed, uint64_t index, SoakProfile soakProfile) :
        random (seed ^ (index * 0x9E3779B97F4A7C15ull) ^ 0x5851F42D4C957F2Dull),
        small (soakProfile == SoakProfile::smallBlocks)
    {
    }

    GeneratedScript Generate()
    {
        Header();
        // The loop also stops early once a budget is spent.
        const int steps = Int (20, 300);

        for (int i = 0; i < steps && !BudgetSpent(); ++i)
            Step();

        // The end: stop what runs and let every delay pass.
        Line ("post StartStop");
        ++script.posts;
        // About 20000 samples, at least one block. Block 256 gives 78 runs (19968 samples). Block
        // 0 gives 20000, which Run then caps by the blocks left.
        Run (std::max (1, 20000 / std::max (1, block)));
        Line ("dump");
        script.text = text.str();
        return script;
    }

private:
    // Uniform over lo to hi, both inclusive.
    int Int (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }
    bool Chance (double p) { return std::bernoulli_distribution (p) (random); }

    template <typename T>
    T Pick (const std::vector<T>& values)
    {
        return values[(size_t) Int (0, (int) values.size() - 1)];
    }

    void Line (const std::string& line) { text << line << "\n"; }

    bool BudgetSpent() const { return samples >= sampleBudget || script.blocks >= blockBudget; }

    // 48000 is listed twice, so it comes up in 2 of 7 picks.
    int Rate() { return Pick<int> ({ 8000, 22050, 44100, 48000, 48000, 96000, 192000 }); }

    int BlockSize()
    {
        if (small)
            return Int (1, 32);

        // Half the time a listed size, otherwise any size up to 4096, the largest block the runner
        // accepts.
        if (Chance (0.5))
            return Pick<int> ({ 1, 2, 7, 8, 12, 16, 17, 18, 20, 32, 64, 100, 128, 256, 441, 512, 1024, 2048, 4096 });

        return Int (1, 4096);
    }

    int Latency()
    {
        if (small)
            return Chance (0.9) ? Int (0, 64) : Int (0, 600);

        return Chance (0.9) ? Int (0, 600) : Int (0, 20000);
    }

    void Header()
    {
        if (Chance (0.3))
            Line ("rate " + std::to_string (Rate()));

        block = BlockSize();
        Line ("block " + std::to_string (block));

        if (Chance (0.3))
            Line ("latency " + std::to_string (Latency()) + " " + std::to_string (Latency()));

        // Small pools run out of memory while recording.
        if (small || Chance (0.25))
            Line ("pool " + std::to_string (Int (64, 4096)));

        // Written before any run, so every block of the script is checked.
        Line ("check");
        Line (std::string ("ui-reset ") + (Chance (0.85) ? "1" : "0"));

        for (int c = 0; c < inputCount; ++c)
            Input (c);

        for (int i = Int (0, 3); i > 0; --i)
            Setting();
    }

    void Input (int channel)
    {
        std::ostringstream line;
        line << "input " << channel << " ";

        switch (Int (0, 5))
        {
            case 0:
                line << "silence";
                break;
            case 1:
                // Steps of 0.01 from -1 to 1.
                line << "const " << Int (-100, 100) / 100.0;
                break;
            case 2:
                line << "impulse " << Int (1, 5000) << " " << Int (-100, 100) / 100.0;
                break;
            case 3:
                line << "index";
                break;
            default:
                line << "sine " << Int (20, 5000) << " " << Int (0, 100) / 100.0;
                break;
        }

        Line (line.str());
    }

    void Setting()
    {
        static const std::vector<std::pair<const char*, int>> settings = {
            { "advance-cursor", 1 },           { "cursor-follows-undo", 1 }, { "input-thru", 1 },
            { "recording-follows-cursor", 1 }, { "loop-division", 4 },       { "latency-compensation", 25 },
        };

        // most is the largest value written; latency-compensation, for example, gets 0 to 25.
        const auto& [name, most] = Pick (settings);
        Line (std::string ("setting ") + name + " " + std::to_string (Int (0, most)));
    }

    int Value (const Argument& argument)
    {
        // 80% of values are in range, 12% are just outside it or -1, and 8% are integer extremes
        // or a random 32-bit pattern.
        const double roll = std::uniform_real_distribution<double> (0.0, 1.0) (random);

        if (roll < 0.8)
            return Int (argument.lo, argument.hi);

        if (roll < 0.92)
            return Pick<int> ({ argument.lo - 1, argument.hi + 1, argument.hi + 2, -1 });

        return Pick<int> ({ INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, (int) (uint32_t) random() });
    }

    int EventOffset()
    {
        // The offset in milliseconds after "@". Negative offsets are written too.
        if (small)
            return Chance (0.9) ? Int (-2, 2) : Int (-50, 50);

        if (Chance (0.8))
            return Int (-50, 50);

        return Chance (0.75) ? Int (-1000, 1000) : Int (-1000000, 1000000);
    }

    void Post()
    {
        int total = 0;

        for (const auto& poster : Posters())
            total += poster.weight;

        // Weighted pick: a roll of 32 passes PunchInOut (30 is subtracted), then 2 is below Undo's
        // 5, so Undo is chosen.
        int roll = Int (0, total - 1);
        const Poster* chosen = &Posters().front();

        for (const auto& poster : Posters())
        {
            if (roll < poster.weight)
            {
                chosen = &poster;
                break;
            }

            roll -= poster.weight;
        }

        std::ostringstream line;
        line << "post " << chosen->name;

        for (const auto& argument : chosen->arguments)
            line << " " << Value (argument);

        if (chosen->timed && Chance (0.6))
            line << " @ " << EventOffset();

        Line (line.str());
        ++script.posts;

        // A reset needs its confirmation straight after it.
        if (chosen->name == std::string ("ResetLoops") && Chance (0.6))
        {
            Line (line.str());
            ++script.posts;
        }
    }

    void Run (int blocks)
    {
        // samplesLeft never goes below 0. blocksLeft never goes below 1, so every run has at least
        // one block.
        const int64_t samplesLeft = std::max<int64_t> (0, sampleBudget - samples);
        const int64_t blocksLeft = std::max<int64_t> (1, blockBudget - script.blocks);
        int64_t n = std::min<int64_t> (blocks, blocksLeft);

        // Block 0 processes no samples, so then only the block budget limits n. With block 4096
        // and 10000 samples left, n becomes at most 2. With 1000 left it becomes 1, so the final
        // run can go past the sample budget by one block.
        if (block > 0)
            n = std::max<int64_t> (1, std::min<int64_t> (n, samplesLeft / block));

        Line ("run " + std::to_string (n));
        script.blocks += n;
        samples += n * block;
    }

    int RunLength()
    {
        // Small blocks: mostly one to four blocks between posts, now and then a run
        // long enough to record a loop of some length.
        if (small)
            return Chance (0.85) ? Int (1, 4) : Int (20, 3000);

        // 70% of runs are 1 to 20 blocks, about 20% are 20 to 200, and about 10% are 200 to 3000.
        return Chance (0.7) ? Int (1, 20) : Chance (0.67) ? Int (20, 200) : Int (200, 3000);
    }

    /** Where a roll of 0 to 99 stops choosing each kind of step; the rest adds an input. */
    struct StepChances
    {
        // Cumulative thresholds. In the standard profile, rolls 0 to 49 post, 50 to 74 run, 75 to
        // 86 dump, 87 to 90 change a setting, 91 to 94 set a block size, 95 and 96 change the
        // device, 97 resets and 98 and 99 change an input.
        int post, run, dump, setting, block, device, reset;
    };

    void Step()
    {
        // Small blocks: more posts, so that commands come close together.
        static constexpr StepChances standardSteps { 50, 75, 87, 91, 95, 97, 98 };
        static constexpr StepChances smallSteps { 65, 85, 90, 93, 96, 98, 99 };
        const auto& upTo = small ? smallSteps : standardSteps;
        const int roll = Int (0, 99);

        if (roll < upTo.post)
            Post();
        else if (roll < upTo.run)
            Run (RunLength());
        else if (roll < upTo.dump)
            Line ("dump");
        else if (roll < upTo.setting)
            Setting();
        else if (roll < upTo.block)
        {
            // Block size 0 comes only in the standard profile, in 10% of block changes.
            block = !small && Chance (0.1) ? 0 : BlockSize();
            Line ("block " + std::to_string (block));
        }
        else if (roll < upTo.device)
            Line ("device " + std::to_string (Rate()) + " " + std::to_string (Int (0, 4)) + " " +
                  std::to_string (Int (0, 4)) + " " + std::to_string (Latency()) + " " + std::to_string (Latency()));
        else if (roll < upTo.reset)
            Line ("reset");
        else
            Input (Int (0, inputCount - 1));
    }

    std::mt19937_64 random;
    const bool small;
    std::ostringstream text;
    GeneratedScript script;
    // Header replaces this value before the first run is written.
    int block = 256;
    // Samples written so far, set against sampleBudget.
    int64_t samples = 0;
};
} // namespace

GeneratedScript GenerateLooperScript (uint64_t seed, uint64_t index, SoakProfile profile)
{
    // A fresh Generator for each script, so no state carries over between calls.
    return Generator (seed, index, profile).Generate();
}

// Returns false for an unknown name and leaves profile unchanged.
bool ParseSoakProfile (const std::string& name, SoakProfile& profile)
{
    if (name == "standard")
        profile = SoakProfile::standard;
    else if (name == "small-blocks")
        profile = SoakProfile::smallBlocks;
    else
        return false;

    return true;
}
} // namespace Work::Testing
