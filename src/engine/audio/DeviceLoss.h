#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
#include <memory>

namespace Work
{
class AudioDevice;

/**
    A lost audio device and the quiet tries to open it again.

    The device is lost when it stops or fails without being asked, when it claims to
    run but no block arrives (BlockWatch), or when no device could be opened at all.
    What to open again is kept as a device state in the settings' own form: the state
    of the device that ran, the state saved in the settings when it failed at start,
    or none, which stands for the default device type's default input and output.

    Every retryIntervalMs a try scans the device type again and opens the device
    only when the type lists it: a device that is not there is never asked for, so
    a try changes nothing that the options show, and a device the user chose there
    is not put aside for one that is away. A device that runs again, whichever it is,
    ends the loss (the owner follows the device once the try returns and calls End).

    A try is made only when the server answers now (AudioDevice::ServerAnswers):
    a server that has ended refuses the check at once, and the try goes on; one
    that does not answer at once holds the check, not the window, and the try is
    not made. No try starts while a check waits; once it has returned, the next
    try is due at once (TryNow) and is made on its fresh answer.

    The loss outlives a close of the device, so a content rebuild or a change in
    the options during a loss keeps it and its tries.

    Message thread only.
*/
class DeviceLoss
{
public:
    static constexpr int64_t retryIntervalMs = 2000;

    explicit DeviceLoss (AudioDevice& device) : audioDevice (device) {}

    /** state: what to open (null for the default device); name: what the user knows
        it as (may be empty); rate: its rate, 0 when it never ran. */
    void Begin (std::unique_ptr<juce::XmlElement> state, const juce::String& name, uint32_t rate, int64_t nowMs);
    void End();

    bool IsActive() const noexcept { return active; }

    /** Whether the lost device ran before: false when none could be opened. */
    bool HadRun() const noexcept { return rateBeforeLoss != 0; }

    const juce::String& GetDeviceName() const noexcept { return deviceName; }

    /** What the tries open; null for the default device. */
    const juce::XmlElement* GetTarget() const noexcept { return target.get(); }
    uint32_t GetRateBeforeLoss() const noexcept { return rateBeforeLoss; }

    /** Starts a try when its time has come and no server check waits; true when it
        started one. */
    bool TryWhenDue (int64_t nowMs);

    /** The next try is due at once (the server answers again). */
    void TryNow() noexcept { nextTryMs = 0; }

    /** The name a device state gives its device (output first), or empty. */
    static juce::String NameIn (const juce::XmlElement* state);

    /** Whether a fresh scan finds what state names (null: any device at all); made
        only once the server answers. */
    static bool IsListed (juce::AudioDeviceManager& manager, const juce::XmlElement* state);

private:
    AudioDevice& audioDevice;
    std::unique_ptr<juce::XmlElement> target;
    juce::String deviceName;
    uint32_t rateBeforeLoss = 0;
    int64_t nextTryMs = 0;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (DeviceLoss)
};
} // namespace Work
