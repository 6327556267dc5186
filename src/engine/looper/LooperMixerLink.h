#pragma once

#include <cstdint>

namespace Work
{
/**
    What the looper needs from the mixer that its owner builds beside it: the number of
    mix buses, the active-output word of each loop channel's mixer channel (command
    "select mix bus") and the routing of a bus onto the main outputs (command "to
    main"). The owner gives the looper one of these; without one, both commands are
    dropped. Audio thread only.
*/
class LooperMixerLink
{
public:
    virtual ~LooperMixerLink() = default;

    virtual int GetBusCount() const = 0;

    /** The mixer channel of loop strip channel feeds the buses whose bits are set. */
    virtual void SetActiveOutputs (int channel, uint32_t outputs) = 0;

    virtual void SetBusToMain (int bus, bool on) = 0;
};
} // namespace Work
