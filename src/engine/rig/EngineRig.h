#pragma once

#include "engine/audio/MainAudio.h"
#include "engine/looper/EngineSettings.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Work
{
class TornavelLooper;

/**
    The engine as a program without a window runs it, for the benchmarks, the
    looper's script runner and tests: the global allocator, the audio-data pool and
    the gain tables, the engine settings, the user settings that keep the device
    state, and the audio host with a looper of two mono inputs, eight loop channels
    and one bus. No device is opened: the caller starts the host, or calls its audio
    callback block by block.

    Each of the statics is made here only when it does not exist yet, and released
    only when it was made here, so a rig can live inside a program or fixture that
    made its own (the chain benchmark keeps its pool for the whole run).

    Made, used and destroyed on one thread (the message thread of a test), while no
    other engine host exists.
*/
class EngineRig
{
public:
    static constexpr int inputCount = 2, loopChannelCount = 8;

    /** poolBytes is reserved when the pool is made here. */
    explicit EngineRig (uint32_t poolBytes);
    ~EngineRig();

    /** False when a static could not be made: no allocator, no reserved pool or a
        gain table missing. */
    static bool IsReady() noexcept;

    /** True when the pool was made here, so it may be reserved again at another size. */
    bool OwnsPool() const noexcept { return statics.ownsPool; }

    /** The device setup that the host opens on Start, as AudioDevice saves it. */
    void SetDeviceState (const juce::XmlElement& state);

    /** Read by the host and the looper while they run; changes take effect at once. */
    EngineSettings& Settings() noexcept { return settings; }
    MainAudio& Host() noexcept { return host; }
    TornavelLooper& Looper() noexcept { return *host.GetLooper(); }

private:
    struct Statics
    {
        explicit Statics (uint32_t poolBytes);
        ~Statics();

        bool ownsAllocator = false, ownsPool = false, ownsTables = false;
    };

    Statics statics;
    EngineSettings settings;
    juce::PropertySet userSettings;
    MainAudio host { &userSettings, settings };

    JUCE_DECLARE_NON_COPYABLE (EngineRig)
};
} // namespace Work
