/*
 * The helpers read device names from a saved device state; Begin stores the target and puts the
 * first try one interval ahead, TryWhenDue hands the target to the device with IsListed as its
 * check, and End drops the target.
 */
#include "engine/audio/DeviceLoss.h"

#include "engine/audio/AudioDevice.h"

namespace Work
{
namespace
{
juce::String InputName (const juce::XmlElement& state)
{
    // A single audioDeviceName stands for input and output alike and wins over the separate name.
    const auto both = state.getStringAttribute ("audioDeviceName");
    return both.isNotEmpty() ? both : state.getStringAttribute ("audioInputDeviceName");
}

juce::String OutputName (const juce::XmlElement& state)
{
    const auto both = state.getStringAttribute ("audioDeviceName");
    return both.isNotEmpty() ? both : state.getStringAttribute ("audioOutputDeviceName");
}

/** As the device manager compares names. */
bool Lists (const juce::AudioIODeviceType& type, bool inputs, const juce::String& name)
{
    for (const auto& listed : type.getDeviceNames (inputs))
        if (listed.trim().equalsIgnoreCase (name.trim()))
            return true;

    return false;
}
} // namespace

void DeviceLoss::Begin (std::unique_ptr<juce::XmlElement> state, const juce::String& name, uint32_t rate, int64_t nowMs)
{
    // AwaitDevice gets the pointer owned here, which End or another Begin frees.
    target = std::move (state);
    audioDevice.AwaitDevice (target.get());
    deviceName = name;
    rateBeforeLoss = rate;
    nextTryMs = nowMs + retryIntervalMs;
    active = true;
}

void DeviceLoss::End()
{
    active = false;
    target.reset();
}

juce::String DeviceLoss::NameIn (const juce::XmlElement* state)
{
    if (state == nullptr)
        return {};

    const auto output = OutputName (*state);
    return output.isNotEmpty() ? output : InputName (*state);
}

bool DeviceLoss::TryWhenDue (int64_t nowMs)
{
    if (!active || nowMs < nextTryMs || audioDevice.IsBusy())
        return false;

    // Rescheduling before the try keeps tries at least retryIntervalMs apart, whatever the try
    // does.
    nextTryMs = nowMs + retryIntervalMs;
    audioDevice.TryOpenState (target.get(), IsListed);
    return true;
}

bool DeviceLoss::IsListed (juce::AudioDeviceManager& manager, const juce::XmlElement* state)
{
    // Scanning again is what finds a device that came back: a JACK server that was
    // started lists its clients anew.
    if (state == nullptr)
    {
        // With no state, any device name of any type counts, since the default device is whatever
        // a type offers.
        bool any = false;

        for (auto* type : manager.getAvailableDeviceTypes())
        {
            type->scanForDevices();
            any = any || !type->getDeviceNames (false).isEmpty() || !type->getDeviceNames (true).isEmpty();
        }

        return any;
    }

    // The state's deviceType picks the type; when no type has that name, the current type is
    // scanned.
    auto* type = manager.getCurrentDeviceTypeObject();

    for (auto* t : manager.getAvailableDeviceTypes())
        if (t->getTypeName() == state->getStringAttribute ("deviceType"))
            type = t;

    if (type == nullptr)
        return false;

    type->scanForDevices();
    const auto input = InputName (*state), output = OutputName (*state);

    // A state naming neither side lists nothing; each side it names must be found, compared
    // trimmed and ignoring case.
    return (input.isNotEmpty() || output.isNotEmpty()) && (input.isEmpty() || Lists (*type, true, input)) &&
           (output.isEmpty() || Lists (*type, false, output));
}
} // namespace Work
