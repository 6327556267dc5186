#include "BusEffectButton.h"

// Seam: the effect button is declared with the about box, which is built on another
// branch. Once "ui/AboutBoxComponent.h" is in the tree this file uses the real button;
// before that the strip carries a placeholder.
#if __has_include("ui/AboutBoxComponent.h")
#include "ui/AboutBoxComponent.h"
#define TORNAVEL_HAS_EFFECT_BUTTON 1
#else
#define TORNAVEL_HAS_EFFECT_BUTTON 0
#endif

namespace Work::BusEffectButton
{
std::unique_ptr<juce::Component> Create (int bus)
{
#if TORNAVEL_HAS_EFFECT_BUTTON
    return std::make_unique<EffectButton> (bus);
#else
    juce::ignoreUnused (bus);
    return std::make_unique<juce::Component>();
#endif
}

void UpdateName (juce::Component& button)
{
#if TORNAVEL_HAS_EFFECT_BUTTON
    if (auto* effect = dynamic_cast<EffectButton*> (&button))
        effect->UpdateName();
#else
    juce::ignoreUnused (button);
#endif
}
} // namespace Work::BusEffectButton
