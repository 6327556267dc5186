/*
 * Runs a line-based test script against a full engine rig, meaning the audio host with its looper
 * and mixers, one audio block at a time. Statements set the clock and device, define synthetic
 * input signals, change settings, post looper commands with timestamps, and run blocks. After each
 * block, notifications and text messages are written to the output as JSON lines. Dumps add a JSON
 * picture of the looper state. Blocks can also be recorded to WAV files. With checking on,
 * invariants are tested after every block and at every dump. Script errors end the run with 2 and
 * broken invariants with 1, both reported with the script line.
 */
#include "engine/scenario/LooperScenario.h"
#include "engine/loops/PartLoops.h"
#include "engine/scenario/ScenarioMeters.h"

#include "engine/audio/AudioCallbackThread.h"
#include "engine/rig/EngineRig.h"
#include "engine/pool/DataMemory.h"
#include "engine/loops/BaseLoop.h"
#include "engine/loops/MainLoop.h"
#include "engine/loops/NonRhythmicalLoop.h"
#include "engine/loops/Part.h"
#include "engine/loops/SecondaryLoop.h"
#include "engine/looper/TornavelLooper.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace Work::Testing
{
namespace
{
constexpr int inputCount = EngineRig::inputCount;
constexpr int loopChannelCount = EngineRig::loopChannelCount;
// The rig reserves a pool of 64 MiB unless a pool statement replaces it before the first run.
constexpr uint32_t poolBytes = 64u << 20;

// Thrown for a malformed script. RunLooperScenario reports it with the line number and returns 2.
struct ScriptError
{
    std::string message;
};

[[noreturn]] void Fail (const std::string& message) { throw ScriptError { message }; }

/** An invariant of the looper that a check found broken. */
struct CheckFailure
{
    std::string message;
};

// Thrown by the checks. RunLooperScenario reports it and returns 1.
[[noreturn]] void CheckFailed (const std::string& message) { throw CheckFailure { message }; }

// A synthetic input. a and b mean, by kind: Constant a = value; Impulse a = period in samples, b =
// height; Sine a = frequency in Hz, b = amplitude.
struct Signal
{
    enum Kind
    {
        Silence,
        Constant,
        Impulse,
        Sine,
        Index
    } kind = Silence;

    double a = 0, b = 0;

    // sample is the absolute sample index since the clock started. For example, an Impulse with a
    // = 4 and b = 0.5 gives 0.5 at samples 0, 4, 8 and so on, and 0 elsewhere. A period below 1
    // gives silence instead of a modulo by zero.
    float At (int64_t sample, double rate) const
    {
        switch (kind)
        {
            case Constant:
                return (float) a;
            case Impulse:
                return a >= 1 && sample % (int64_t) a == 0 ? (float) b : 0.0f;
            case Sine:
                return (float) (b * std::sin (2.0 * M_PI * a * (double) sample / rate));
            case Index:
                // A slow ramp that makes the sample index visible in recordings: sample 48000
                // gives 0.048.
                return (float) ((double) sample * 1.0e-6);
            case Silence:
                break;
        }

        return 0.0f;
    }
};

/** A 32-bit float WAV file whose sizes are written when it is closed. */
class WavWriter
{
public:
    // A header with zero sizes is written at once, so the samples start right after the 44 header
    // bytes.
    WavWriter (const std::string& path, int channels, int rate) : file (path, std::ios::binary), numChannels (channels)
    {
        if (!file)
            Fail ("cannot write " + path);

        WriteHeader (rate, 0);
    }

    // Rewinds and rewrites the header with the frame count written so far, using the rate the
    // first header stored.
    ~WavWriter()
    {
        file.seekp (0);
        WriteHeader (sampleRate, frames);
    }

    // Interleaves frame by frame. channels must point to numChannels arrays of at least numSamples
    // floats each.
    void Write (float* const* channels, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < numChannels; ++c)
                file.write (reinterpret_cast<const char*> (&channels[c][i]), sizeof (float));

        frames += (uint32_t) numSamples;
    }

private:
    void Put32 (uint32_t v) { file.write (reinterpret_cast<const char*> (&v), 4); }
    void Put16 (uint16_t v) { file.write (reinterpret_cast<const char*> (&v), 2); }

    // The standard RIFF/WAVE layout: the RIFF size is the file size minus 8, and the byte rate and
    // block align follow from 4 bytes per sample. For example, 2 channels and 100 frames give 800
    // data bytes and a RIFF size of 836.
    void WriteHeader (int rate, uint32_t frameCount)
    {
        sampleRate = rate;
        const uint32_t dataBytes = frameCount * (uint32_t) numChannels * 4;
        file.write ("RIFF", 4);
        Put32 (36 + dataBytes);
        file.write ("WAVEfmt ", 8);
        Put32 (16);
        Put16 (3); // IEEE float
        Put16 ((uint16_t) numChannels);
        Put32 ((uint32_t) rate);
        Put32 ((uint32_t) rate * (uint32_t) numChannels * 4);
        Put16 ((uint16_t) (numChannels * 4));
        Put16 (32);
        file.write ("data", 4);
        Put32 (dataBytes);
    }

    std::ofstream file;
    int numChannels;
    int sampleRate = 0;
    uint32_t frames = 0;
};

std::string Escape (const char* text)
{
    std::string result;

    for (const char* p = text; *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if (c == '"' || c == '\\')
            result += std::string ("\\") + (char) c;
        else if (c < 0x20)
        {
            char buffer[8];
            std::snprintf (buffer, sizeof (buffer), "\\u%04x", c);
            result += buffer;
        }
        else
            result += (char) c;
    }

    return result;
}

const char* Bool (bool b) { return b ? "true" : "false"; }

class Scenario
{
public:
    // 4096 samples per channel is the largest block the block statement accepts, so every block
    // fits without reallocation.
    Scenario (std::ostream& output) : out (output)
    {
        for (auto& channel : mixOutputs)
            channel.assign (4096, 0.0f);

        for (auto& channel : inputs)
            channel.assign (4096, 0.0f);
    }

    // The recorders are closed first so their headers get the final frame counts. The meters are
    // detached from the host by hand.
    ~Scenario()
    {
        recorder.reset();
        mixRecorder.reset();
        meters.Unregister();
    }

    // Dispatches one statement by keyword. Every statement must use up all its words, or the
    // trailing check below fails it.
    void Statement (std::istringstream& words, const std::string& keyword)
    {
        // The rate only goes to the looper with the device at the first run; later changes go
        // through the device statement.
        if (keyword == "rate")
            SetBeforeRun (rate, ReadInt (words, 1, 384000));
        else if (keyword == "block")
            blockSize = ReadInt (words, 0, 4096);
        else if (keyword == "latency")
        {
            SetBeforeRun (inputLatency, ReadInt (words, 0, 100000));
            SetBeforeRun (outputLatency, ReadInt (words, 0, 100000));
        }
        else if (keyword == "input")
            Input (words);
        else if (keyword == "setting")
            Setting (words);
        else if (keyword == "post")
            Post (words);
        else if (keyword == "meters")
            Meters (words);
        else if (keyword == "reset")
        {
            // A reset made from outside a block leaves the last snapshot describing the old state.
            looper->ResetLoops();
            snapshotFresh = false;
        }
        else if (keyword == "run")
        {
            const int blocks = ReadInt (words, 0, 1000000);

            for (int i = 0; i < blocks; ++i)
                RunBlock();
        }
        else if (keyword == "dump")
        {
            Dump();

            if (checking)
                Check();
        }
        else if (keyword == "device")
            ChangeDevice (words);
        else if (keyword == "pool")
            ReservePool (ReadInt (words, 64, 1 << 20));
        else if (keyword == "check")
            checking = true;
        else if (keyword == "repeat")
        {
            // The rest of the line is parsed afresh on each pass, so it may itself be a repeat.
            // The getline uses up all the words, so the trailing check passes.
            const int times = ReadInt (words, 1, 100000);
            std::string rest;
            std::getline (words, rest);

            for (int i = 0; i < times; ++i)
            {
                std::istringstream statement (rest);
                std::string repeated;

                if (!(statement >> repeated))
                    Fail ("repeat needs a statement");

                Statement (statement, repeated);
            }
        }
        else if (keyword == "ui-reset")
            uiReset = ReadInt (words, 0, 1) != 0;
        else if (keyword == "record")
        {
            std::string path;

            if (!(words >> path))
                Fail ("record needs a file name");

            // Records the loop channels each block, at the rate current when the statement runs.
            recorder = std::make_unique<WavWriter> (path, loopChannelCount, rate);
        }
        else if (keyword == "record-mix")
        {
            std::string path;

            if (!(words >> path))
                Fail ("record-mix needs a file name");

            mixRecorder = std::make_unique<WavWriter> (path, 2, rate);
        }
        else
            Fail ("unknown statement '" + keyword + "'");

        std::string extra;

        if (words >> extra)
            Fail ("unexpected '" + extra + "'");
    }

private:
    // The whole word must parse as a base-10 integer within lo to hi inclusive, so "12x" and ""
    // both fail.
    static int ReadInt (std::istringstream& words, int lo, int hi)
    {
        std::string word;

        if (!(words >> word))
            Fail ("a number is missing");

        char* end = nullptr;
        const long value = std::strtol (word.c_str(), &end, 10);

        if (end == word.c_str() || *end != 0 || value < lo || value > hi)
            Fail ("'" + word + "' is not a number from " + std::to_string (lo) + " to " + std::to_string (hi));

        return (int) value;
    }

    // Infinite and NaN values are refused as well as words that do not parse.
    static double ReadDouble (std::istringstream& words)
    {
        std::string word;

        if (!(words >> word))
            Fail ("a number is missing");

        char* end = nullptr;
        const double value = std::strtod (word.c_str(), &end);

        if (end == word.c_str() || *end != 0 || !std::isfinite (value))
            Fail ("'" + word + "' is not a number");

        return value;
    }

    // Fails once the first block has run, because these values were already handed to the looper.
    void SetBeforeRun (int& field, int value)
    {
        if (started)
            Fail ("rate, block and latency come before the first run");

        field = value;
    }

    void Input (std::istringstream& words)
    {
        const int channel = ReadInt (words, 0, inputCount - 1);
        std::string kind;
        // A missing kind leaves an empty string, which is reported as an unknown signal.
        words >> kind;
        Signal signal;

        if (kind == "silence")
            signal.kind = Signal::Silence;
        else if (kind == "const")
        {
            signal.kind = Signal::Constant;
            signal.a = ReadDouble (words);
        }
        else if (kind == "impulse")
        {
            signal.kind = Signal::Impulse;
            signal.a = ReadInt (words, 1, 1 << 30);
            signal.b = ReadDouble (words);
        }
        else if (kind == "sine")
        {
            signal.kind = Signal::Sine;
            signal.a = ReadDouble (words);
            signal.b = ReadDouble (words);
        }
        else if (kind == "index")
            signal.kind = Signal::Index;
        else
            Fail ("unknown signal '" + kind + "'");

        signals[channel] = signal;
    }

    void Meters (std::istringstream& words)
    {
        std::string word;

        if (!(words >> word) || word != "on")
            Fail ("meters takes 'on'");

        // The meters attach to the host and are printed with every dump from then on.
        meters.Register (*host);
    }

    void Setting (std::istringstream& words)
    {
        std::string name;
        words >> name;

        // Flags take 0 or 1. The loop division takes 0 to 4 and the latency compensation 0 to 25
        // ms.
        if (name == "advance-cursor")
            settings.advanceCursorAfterRecording = ReadInt (words, 0, 1) != 0;
        else if (name == "cursor-follows-undo")
            settings.moveCursorsAfterUndoRedo = ReadInt (words, 0, 1) != 0;
        else if (name == "input-thru")
            settings.inputThru = ReadInt (words, 0, 1) != 0;
        else if (name == "recording-follows-cursor")
            settings.recordingFollowsCursor = ReadInt (words, 0, 1) != 0;
        else if (name == "loop-division")
            settings.loopDivision = ReadInt (words, 0, 4);
        else if (name == "latency-compensation")
            settings.latencyCompensationMs = ReadInt (words, 0, 25);
        else
            Fail ("unknown setting '" + name + "'");
    }

    /** The time of the block that runs next: counted in samples since the last
        rate change, so block size changes keep the clock. */
    int64_t Now() const { return timeBaseMs + samplesSinceBase * 1000 / rate; }

    // Numbers up to "@" are the command's arguments. The number after "@" is a millisecond offset
    // from Now(). Words left after that offset fail the trailing check in Statement. For example,
    // at Now() = 5000 ms, "@ -20" gives time 4980, split into lo = 4980 and hi = 0.
    void Post (std::istringstream& words)
    {
        std::string name;
        words >> name;

        std::vector<int> args;
        std::string word;
        int64_t offsetMs = 0;
        bool timed = false;

        while (words >> word)
        {
            if (word == "@")
            {
                offsetMs = ReadInt (words, -1000000, 1000000);
                timed = true;
                break;
            }

            char* end = nullptr;
            // Arguments are not range-checked beyond what strtol parses.
            const long value = std::strtol (word.c_str(), &end, 10);

            if (end == word.c_str() || *end != 0)
                Fail ("'" + word + "' is not a number");

            args.push_back ((int) value);
        }

        const auto time = (uint64_t) (Now() + offsetMs);
        const auto lo = (uint32_t) time, hi = (uint32_t) (time >> 32);

        struct Poster
        {
            size_t arguments;
            bool (*post) (TornavelLooper&, const std::vector<int>&, uint32_t, uint32_t);
        };

        using L = TornavelLooper;
        using A = const std::vector<int>&;
        // Each poster name maps to its exact argument count and a function that makes the post;
        // the map is built once.
        static const std::map<std::string, Poster> posters = {
            { "PunchInOut",
              { 3, [] (L& l, A a, uint32_t t0, uint32_t t1) { return l.PostPunchInOut (a[0], a[1], a[2], t0, t1); } } },
            { "Undo", { 0, [] (L& l, A, uint32_t, uint32_t) { return l.PostUndo(); } } },
            { "Redo", { 0, [] (L& l, A, uint32_t, uint32_t) { return l.PostRedo(); } } },
            { "StartStop", { 0, [] (L& l, A, uint32_t t0, uint32_t t1) { return l.PostStartStop (t0, t1); } } },
            { "PlayResync", { 0, [] (L& l, A, uint32_t t0, uint32_t t1) { return l.PostPlayResync (t0, t1); } } },
            { "MultiplyDuration", { 0, [] (L& l, A, uint32_t, uint32_t) { return l.PostMultiplyDuration(); } } },
            { "AddDuration", { 0, [] (L& l, A, uint32_t, uint32_t) { return l.PostAddDuration(); } } },
            { "ChangePlaybackDirection",
              { 1, [] (L& l, A a, uint32_t, uint32_t) { return l.PostChangePlaybackDirection (a[0]); } } },
            { "MoveCursor",
              { 2, [] (L& l, A a, uint32_t t0, uint32_t t1) { return l.PostMoveCursor (a[0], a[1] != 0, t0, t1); } } },
            { "SelectLoopChannel",
              { 1, [] (L& l, A a, uint32_t t0, uint32_t t1) { return l.PostSelectLoopChannel (a[0], t0, t1); } } },
            { "Mute", { 2, [] (L& l, A a, uint32_t, uint32_t) { return l.PostMute (a[0], a[1]); } } },
            { "Solo", { 2, [] (L& l, A a, uint32_t, uint32_t) { return l.PostSolo (a[0], a[1]); } } },
            { "SelectMixBus", { 2, [] (L& l, A a, uint32_t, uint32_t) { return l.PostSelectMixBus (a[0], a[1]); } } },
            { "ResetLoops", { 0, [] (L& l, A, uint32_t, uint32_t) { return l.PostResetLoops(); } } },
            { "NonRhythmicalLoops", { 0, [] (L& l, A, uint32_t, uint32_t) { return l.PostNonRhythmicalLoops(); } } },
            { "LoopDivision", { 0, [] (L& l, A, uint32_t, uint32_t) { return l.PostLoopDivision(); } } },
            { "EraseChannel", { 1, [] (L& l, A a, uint32_t, uint32_t) { return l.PostEraseChannel (a[0]); } } },
            { "Raw",
              { 4,
                [] (L& l, A a, uint32_t t0, uint32_t t1) {
                    // The four script arguments go first and the two time words after them.
                    return l.PostCommand ({ a[0], a[1], a[2], a[3], t0, t1 });
                } } },
        };

        const auto poster = posters.find (name);

        if (poster == posters.end())
            Fail ("unknown poster '" + name + "'");

        if (args.size() != poster->second.arguments)
            Fail (name + " takes " + std::to_string (poster->second.arguments) + " arguments");

        // An untimed Raw command gets zero time words. Every other poster gets Now() plus the
        // offset.
        const bool untimedRaw = name == "Raw" && !timed;
        // The post is made inside a ScopedAudioCallbackThread scope, like the host callback in
        // RunBlock.
        ScopedAudioCallbackThread audioThread;
        poster->second.post (*looper, args, untimedRaw ? 0 : lo, untimedRaw ? 0 : hi);
    }

    void RunBlock()
    {
        // The looper gets the device on the first block, so rate and latencies set before it all
        // take effect together.
        if (!started)
        {
            looper->SetAudioDevice (&host->GetAudioDevice(), inputLatency, outputLatency, (uint32_t) rate);
            started = true;
        }

        // The absolute index of the block's first sample. It stays continuous across a device
        // change because timeBaseMs is converted back to samples at the new rate.
        const int64_t first = samplesSinceBase + timeBaseMs * rate / 1000;

        // A device with fewer inputs gives silence on the others, as the padding does.
        for (int c = 0; c < inputCount; ++c)
            for (int i = 0; i < blockSize; ++i)
                inputs[c][(size_t) i] = c < deviceInputs ? signals[c].At (first + i, rate) : 0.0f;

        const float* in[inputCount];
        float* mix[2];

        for (int c = 0; c < inputCount; ++c)
            in[c] = inputs[c].data();

        for (int c = 0; c < 2; ++c)
        {
            // The whole buffer, not just blockSize samples, is cleared before each callback, so
            // nothing from an earlier block remains.
            std::fill (mixOutputs[c].begin(), mixOutputs[c].end(), 0.0f);
            mix[c] = mixOutputs[c].data();
        }

        AudioTimeInfo info;
        info.blockTimeMs = Now();
        info.sampleRate = (float) rate;

        {
            ScopedAudioCallbackThread audioThread;
            host->AudioCallback (in, mix, blockSize, &info);
        }

        // Outputs the device does not have are cleared after the callback, as a device with fewer
        // outputs would drop them.
        for (int c = deviceOutputs; c < 2; ++c)
            std::fill (mixOutputs[c].begin(), mixOutputs[c].end(), 0.0f);

        if (recorder != nullptr)
            recorder->Write (host->GetLoopChannels(), blockSize);

        if (mixRecorder != nullptr)
            mixRecorder->Write (mix, blockSize);

        // The pool and the snapshot are checked only at dumps; these three checks run every block.
        if (checking)
        {
            CheckOutputs (mix);
            CheckRecordings();
            CheckPosition();
        }

        // Only a block with samples lets the looper publish a snapshot that matches its state.
        snapshotFresh = snapshotFresh || blockSize > 0;
        // Report runs before the block counter advances, so its lines carry the number of the
        // block that produced them.
        Report();
        ++block;
        samplesSinceBase += blockSize;
    }

    // Drains the notification, text and snapshot queues. Only the latest snapshot is kept.
    void Report()
    {
        bool resetConfirmed = false;

        while (auto* n = looper->GetNextNotification())
        {
            out << "{\"block\":" << block << ",\"notify\":" << n->code << ",\"v1\":" << n->value1
                << ",\"v2\":" << n->value2 << "}\n";
            resetConfirmed = resetConfirmed || n->code == TornavelLooper::NotifyResetLoopsConfirmed;
        }

        // The user interface answers a confirmed reset on its next tick.
        if (resetConfirmed && uiReset)
        {
            // The reset comes from outside a block, so the snapshot no longer matches.
            looper->ResetLoops();
            snapshotFresh = false;
        }

        while (auto* t = looper->GetNextTextMessage())
            out << "{\"block\":" << block << ",\"text\":\"" << Escape (t->text) << "\"}\n";

        while (auto* s = looper->GetNextSnapshot())
            lastSnapshot = *s;
    }

    static void PrintLoop (std::ostream& o, const char* kind, uint32_t input, uint32_t channel, uint32_t length,
                           bool recording, bool silent)
    {
        o << "{\"kind\":\"" << kind << "\",\"input\":" << input << ",\"channel\":" << channel
          << ",\"length\":" << length << ",\"recording\":" << Bool (recording) << ",\"silent\":" << Bool (silent)
          << "}";
    }

    // Builds the whole state as one JSON line. The pool figures are 0 when there is no pool
    // instance.
    void Dump()
    {
        const auto& part = looper->GetCurrentPart();
        const auto& table = part.GetRecordingTable();
        const auto& history = part.GetHistory();
        const auto* pool = DataMemory::GetInstance();

        std::ostringstream o;
        o << "{\"block\":" << block << ",\"state\":{";
        o << "\"playing\":" << Bool (looper->IsPlaying()) << ",\"reversed\":" << Bool (looper->IsReversed());
        o << ",\"position\":" << part.GetPosition() << ",\"mainLength\":" << part.GetMainLoopLength();
        o << ",\"multiplier\":" << part.GetMultiplier() << ",\"step\":" << part.GetStep();
        o << ",\"loopType\":" << looper->GetLoopType() << ",\"cursor\":" << looper->GetCursors().Get();
        o << ",\"canUndo\":" << Bool (history.CanUndo()) << ",\"canRedo\":" << Bool (history.CanRedo());
        o << ",\"recordingInputs\":" << table.GetInputMask() << ",\"recordingChannels\":" << table.GetChannelMask();
        o << ",\"muteMask\":" << looper->GetMuteMask() << ",\"soloMask\":" << looper->GetSoloMask();
        o << ",\"poolUsed\":" << (pool != nullptr ? pool->GetUsedBytes() : 0)
          << ",\"poolFree\":" << (pool != nullptr ? pool->GetFreeBytes() : 0);
        o << ",\"activeOutputs\":[";

        for (int c = 0; c < loopChannelCount; ++c)
            o << (c > 0 ? "," : "")
              << host->GetLoopMixer()->GetChannel (c)->GetActiveOutputListener()->GetActiveOutputs();

        o << "],\"busMute\":" << host->GetBusMixer()->GetChannel (0)->GetMuteListener()->GetMute();
        o << ",\"snapshot\":[";

        for (int w = 0; w < 41; ++w)
            o << (w > 0 ? "," : "") << lastSnapshot.words[w];

        o << "],\"loops\":[";
        bool first = true;
        auto separator = [&]
        {
            o << (first ? "" : ",");
            first = false;
        };

        // The main loop counts as silent when muted. The secondary and free loops below count as
        // silent when erased or undone.
        if (const auto* main = part.GetMainLoop())
        {
            separator();
            PrintLoop (o, "main", main->GetInput(), main->GetOutput(), main->GetLength(), main->IsRecording(),
                       main->IsMuted());
        }

        for (const auto* loop = part.GetSecondaryLoops(); loop != nullptr; loop = loop->next)
        {
            separator();
            PrintLoop (o, "secondary", loop->GetInput(), loop->GetOutput(), loop->GetLength(), loop->IsRecording(),
                       loop->IsErased() || loop->IsUndone());
        }

        for (const auto* loop = part.GetNonRhythmicalLoops(); loop != nullptr; loop = loop->next)
        {
            separator();
            PrintLoop (o, "free", loop->GetInput(), loop->GetOutput(), loop->GetLength(), loop->IsRecording(),
                       loop->IsErased() || loop->IsUndone());
        }

        o << "]}}\n";
        out << o.str();

        // The meter readings follow the state line.
        if (meters.IsRegistered())
            meters.Print (out, block);
    }

    /** device RATE INPUTS OUTPUTS INPUT-LATENCY OUTPUT-LATENCY: the device changes
        as the audio host passes it on; the clock goes on from the current time. */
    void ChangeDevice (std::istringstream& words)
    {
        // All five numbers are read before anything changes, so a bad word leaves the device as it
        // was.
        const int newRate = ReadInt (words, 1, 384000);
        deviceInputs = ReadInt (words, 0, 32);
        deviceOutputs = ReadInt (words, 0, 32);
        inputLatency = ReadInt (words, 0, 100000);
        outputLatency = ReadInt (words, 0, 100000);

        // Now() must be taken while rate still holds the old rate. Converting with the new one
        // would move the clock. For example, 96000 samples at 48000 give 2000 ms, and the count
        // restarts from there.
        timeBaseMs = Now();
        samplesSinceBase = 0;
        rate = newRate;

        // Before the first run, the first RunBlock hands over the new device instead.
        if (started)
        {
            looper->SetAudioDevice (&host->GetAudioDevice(), inputLatency, outputLatency, (uint32_t) rate);
            snapshotFresh = false;
        }
    }

    /** pool KB, before the first run: a pool of that size in place of the default. */
    void ReservePool (int kilobytes)
    {
        // Only a pool the rig owns, and only before the first run, can be replaced. The old pool
        // is released before the new one is reserved.
        auto* pool = DataMemory::GetInstance();

        if (started || !rig.OwnsPool() || pool == nullptr)
            Fail ("pool comes before the first run");

        pool->ReleasePool();

        // The largest size allowed, 1 << 20 KB, is 1 << 30 bytes, which still fits in uint32_t.
        if (!pool->Reserve ((uint32_t) kilobytes * 1024u))
            Fail ("cannot reserve the pool");
    }

    static bool IsFinite (const float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!std::isfinite (samples[i]))
                return false;

        return true;
    }

    // Only the first blockSize samples of each loop channel and mix output are tested.
    void CheckOutputs (float* const* mix) const
    {
        for (int c = 0; c < loopChannelCount; ++c)
            if (!IsFinite (host->GetLoopChannels()[c], blockSize))
                CheckFailed ("loop channel " + std::to_string (c) + " is not finite in block " +
                             std::to_string (block));

        for (int c = 0; c < 2; ++c)
            if (!IsFinite (mix[c], blockSize))
                CheckFailed ("mix output " + std::to_string (c) + " is not finite in block " + std::to_string (block));
    }

    void CheckPool() const
    {
        const auto* pool = DataMemory::GetInstance();

        if (pool == nullptr)
            return;

        // The same identity the pool tests use: a free block's header counts in neither figure,
        // and the first header lies outside the reserved bytes.
        const uint64_t accounted =
            (uint64_t) pool->GetUsedBytes() + pool->GetFreeBytes() + 16u * pool->GetFreeBlockCount();

        if (accounted != (uint64_t) pool->GetReservedBytes() + 16u || !pool->CheckFreeList())
            CheckFailed ("pool figures disagree: used " + std::to_string (pool->GetUsedBytes()) + ", free " +
                         std::to_string (pool->GetFreeBytes()) + " in " + std::to_string (pool->GetFreeBlockCount()) +
                         " blocks, reserved " + std::to_string (pool->GetReservedBytes()));
    }

    // With the transport stopped, no loop may record. Each recording loop whose end is not yet
    // planned must have exactly one entry in the recording table.
    void CheckRecordings() const
    {
        const auto& part = looper->GetCurrentPart();
        int recording = 0, unplanned = 0;

        ForEachLoop (part,
                     [&] (const BaseLoop& loop)
                     {
                         recording += loop.IsRecording() ? 1 : 0;
                         unplanned += loop.IsRecording() && !loop.IsEndPlanned() ? 1 : 0;
                     });

        if (!looper->IsPlaying() && recording > 0)
            CheckFailed (std::to_string (recording) + " loops still record with the transport stopped");

        if (unplanned != part.GetRecordingTable().GetCount())
            CheckFailed ("the recording table holds " + std::to_string (part.GetRecordingTable().GetCount()) +
                         " entries for " + std::to_string (unplanned) + " recordings");
    }

    void CheckPosition() const
    {
        const auto& part = looper->GetCurrentPart();
        const auto* main = part.GetMainLoop();
        const uint32_t position = part.GetPosition();

        // The multiplier must stay from 1 to Part::maxMultiplier.
        if (part.GetMultiplier() < 1 || part.GetMultiplier() > Part::maxMultiplier)
            CheckFailed ("multiplier " + std::to_string (part.GetMultiplier()));

        if (part.HasMainLoopFinished())
        {
            // The main loop length is checked exactly as the code states: nonzero and divisible by
            // 12.
            if (main->GetLength() == 0 || main->GetLength() % 12 != 0)
                CheckFailed ("finished main loop of " + std::to_string (main->GetLength()) + " samples");

            if (position >= part.GetPartLength())
                CheckFailed ("position " + std::to_string (position) + " beyond the part length " +
                             std::to_string (part.GetPartLength()));
        }
        else if (main != nullptr && main->IsStopping())
        {
            if (position >= main->GetPlannedLength())
                CheckFailed ("position " + std::to_string (position) + " beyond the planned length " +
                             std::to_string (main->GetPlannedLength()));
        }
        else if (position != 0)
        {
            CheckFailed ("position " + std::to_string (position) + " without a main loop");
        }
    }

    /** The last snapshot against the state it was taken from (valid until the
        state is changed from outside a block: a reset or a device change). */
    void CheckSnapshot() const
    {
        // After a reset or device change, and before the next block with samples, the snapshot
        // describes an earlier state and is not compared.
        if (!snapshotFresh)
            return;

        const auto& part = looper->GetCurrentPart();
        const auto& table = part.GetRecordingTable();
        const auto& history = part.GetHistory();
        const auto* pool = DataMemory::GetInstance();
        using L = TornavelLooper;
        // Can-undo is also set while any loop records.
        const uint32_t flags = (looper->IsPlaying() ? L::FlagPlaying : 0u) |
                               (looper->IsReversed() ? L::FlagReversed : 0u) |
                               (history.CanUndo() || part.IsRecordingLoops() ? L::FlagCanUndo : 0u) |
                               (history.CanRedo() ? L::FlagCanRedo : 0u);
        // The position word stays 0 until the main loop has finished.
        const uint32_t position =
            part.HasMainLoopFinished()
                ? L::PackPosition (part.GetPosition(), part.GetMainLoopLength(), part.GetMultiplier(), part.GetStep())
                : 0u;
        // The used MiB go in the high 16 bits and the free MiB in the low 16, with partial MiB
        // dropped. For example, 3 MiB used and 61 MiB free give (3 << 16) | 61 = 196669.
        const uint32_t memory =
            pool != nullptr ? ((pool->GetUsedBytes() >> 20) << 16) | ((pool->GetFreeBytes() >> 20) & 0xFFFFu) : 0u;

        const std::pair<int, uint32_t> expected[] = {
            { L::SnapshotPosition, position },
            { L::SnapshotRecordingInputs, table.GetInputMask() },
            { L::SnapshotRecordingChannels, table.GetChannelMask() },
            { L::SnapshotMuteMask, looper->GetMuteMask() },
            { L::SnapshotSoloMask, looper->GetSoloMask() },
            { L::SnapshotToMainMask, looper->GetToMainMask() },
            { L::SnapshotFlags, flags },
            { L::SnapshotMemory, memory },
            { L::SnapshotLoopType, (uint32_t) looper->GetLoopType() },
        };

        // Each listed snapshot word must equal what the live state gives; other words are not
        // compared.
        for (const auto& [word, value] : expected)
            if (lastSnapshot.words[word] != value)
                CheckFailed ("snapshot word " + std::to_string (word) + " is " +
                             std::to_string (lastSnapshot.words[word]) + ", the state says " + std::to_string (value));
    }

    /** What a dump checks beyond every block's checks. */
    void Check() const
    {
        CheckPool();
        CheckRecordings();
        CheckPosition();
        CheckSnapshot();
    }

    std::ostream& out;
    // The looper runs inside the audio host, so the mixer follows it as in the program.
    EngineRig rig { poolBytes };
    // These members are declared after rig, so they are initialized from an already constructed
    // rig.
    EngineSettings& settings = rig.Settings();
    MainAudio* host = &rig.Host();
    TornavelLooper* looper = &rig.Looper();
    std::unique_ptr<WavWriter> recorder, mixRecorder;
    ScenarioMeters meters;
    // Set by the first RunBlock. From then on rate, latency and pool statements are refused.
    bool started = false;

    int rate = 48000, blockSize = 256, inputLatency = 0, outputLatency = 0;
    int deviceInputs = inputCount, deviceOutputs = 2;
    // block counts every block run, including empty ones. The clock is timeBaseMs plus
    // samplesSinceBase at the current rate.
    int64_t block = 0, timeBaseMs = 0, samplesSinceBase = 0;
    // snapshotFresh tells whether lastSnapshot may be compared with the live state.
    bool checking = false, uiReset = false, snapshotFresh = false;
    Signal signals[inputCount];
    std::vector<float> inputs[inputCount], mixOutputs[2];
    TornavelLooper::GuiSnapshot lastSnapshot {};
};
} // namespace

// Runs the script line by line and stops at the first failure. It returns 0 when the script ends,
// 1 for a failed check and 2 for a script error. Other exceptions pass through.
int RunLooperScenario (std::istream& script, std::ostream& out, std::ostream& errors)
{
    Scenario scenario (out);
    std::string line;
    int lineNumber = 0;

    while (std::getline (script, line))
    {
        // Every line is counted, blank and comment lines included, so reported numbers match the
        // script file.
        ++lineNumber;

        // Everything from '#' on is a comment. A line left empty is skipped.
        if (const auto hash = line.find ('#'); hash != std::string::npos)
            line.erase (hash);

        std::istringstream words (line);
        std::string keyword;

        if (!(words >> keyword))
            continue;

        try
        {
            scenario.Statement (words, keyword);
        }
        catch (const ScriptError& error)
        {
            // The output is flushed first, so everything written before the failure comes out
            // ahead of the error message.
            out.flush();
            errors << "line " << lineNumber << ": " << error.message << "\n";
            return 2;
        }
        catch (const CheckFailure& failure)
        {
            out.flush();
            errors << "line " << lineNumber << ": check failed: " << failure.message << "\n";
            return 1;
        }
    }

    return 0;
}
} // namespace Work::Testing
