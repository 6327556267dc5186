#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
/**
    The mix-bus strip's view of its effect button. The effect button itself belongs
    to the application's about-box family; until it is part of this build the strip
    shows an empty placeholder of the same size.
*/
namespace BusEffectButton
{
std::unique_ptr<juce::Component> Create (int bus);

/** Refreshes the button's label; nothing for the placeholder. */
void UpdateName (juce::Component& button);
} // namespace BusEffectButton
} // namespace Work
