/*
 * Lets a scenario hold the same twelve meters the program's strips register, and print them as
 * JSON. Register hands each meter's address to one host and remembers that host. Unregister
 * removes them from that same host, so it works after Register and does nothing before. Print
 * writes one line of level and peak pairs per group.
 */
#include "engine/scenario/ScenarioMeters.h"

#include "engine/audio/MainAudio.h"

#include <iomanip>
#include <ostream>

namespace Work::Testing
{
namespace
{
void PrintGroup (std::ostream& out, const char* name, const LevelMeterState* meters, int count)
{
    out << "\"" << name << "\":[";

    // A comma goes before every pair except the first.
    for (int i = 0; i < count; ++i)
        out << (i > 0 ? "," : "") << "[" << meters[i].GetLevelDb() << "," << meters[i].GetPeakDb() << "]";

    out << "]";
}
} // namespace

void ScenarioMeters::Register (MainAudio& host)
{
    // Without this guard a second call would add every meter to the host again.
    if (registeredWith != nullptr)
        return;

    for (auto& meter : inputs)
        host.AddInputMeter (&meter);

    for (auto& meter : loops)
        host.AddLoopChannelMeter (&meter);

    for (auto& meter : outputs)
        host.AddOutputMeter (&meter);

    registeredWith = &host;
}

void ScenarioMeters::Unregister()
{
    if (registeredWith == nullptr)
        return;

    for (auto& meter : inputs)
        registeredWith->RemoveInputMeter (&meter);

    for (auto& meter : loops)
        registeredWith->RemoveLoopChannelMeter (&meter);

    for (auto& meter : outputs)
        registeredWith->RemoveOutputMeter (&meter);

    registeredWith = nullptr;
}

void ScenarioMeters::Print (std::ostream& out, int64_t block) const
{
    // Saves the stream's flags and precision and restores them afterwards, so the one-decimal
    // fixed format does not change later lines on the same stream.
    const auto flags = out.flags();
    const auto precision = out.precision();
    out << std::fixed << std::setprecision (1);

    out << "{\"block\":" << block << ",\"meters\":{";
    PrintGroup (out, "inputs", inputs, numInputs);
    out << ",";
    PrintGroup (out, "loops", loops, numLoopChannels);
    out << ",";
    PrintGroup (out, "outputs", outputs, numOutputs);
    out << "}}\n";

    out.flags (flags);
    out.precision (precision);
}
} // namespace Work::Testing
