#pragma once

#include "engine/audio/LevelMeterState.h"

#include <cstdint>
#include <iosfwd>

namespace Work
{
class MainAudio;
}

namespace Work::Testing
{
/**
    The twelve level meters that the program's strips register with the audio host:
    one per device input, one per loop channel and one per output. Registering them
    makes every block of a scenario feed them, as in the program. Without an audio
    device the host knows no sample rate, so each meter averages one block and its
    peak follows its level.
*/
class ScenarioMeters
{
public:
    static constexpr int numInputs = 2, numLoopChannels = 8, numOutputs = 2;

    /** Registers the meters with the host once; later calls change nothing. */
    void Register (MainAudio& host);

    /** Takes the meters off the host again; call it before the host goes. */
    void Unregister();

    bool IsRegistered() const noexcept { return registeredWith != nullptr; }

    /** One output line: {"block":B,"meters":{"inputs":[[level,peak],...],"loops":[...],"outputs":[...]}},
        in dB with one decimal. */
    void Print (std::ostream& out, int64_t block) const;

private:
    LevelMeterState inputs[numInputs], loops[numLoopChannels], outputs[numOutputs];
    MainAudio* registeredWith = nullptr;
};
} // namespace Work::Testing
