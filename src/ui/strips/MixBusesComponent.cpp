/*
 * Owns one MixBusComponent per bus and publishes itself as the single container through
 * GetInstance. The broadcast methods forward to every strip, or to the one strip a bus index
 * selects. LayoutForSize sizes each strip, lays buses 1 and up from left to right, then places the
 * main bus 0 last after a gap.
 */
#include "ui/strips/MixBusesComponent.h"

#include "ui/strips/LoopChannelsComponent.h"

namespace Work
{
MixBusesComponent* MixBusesComponent::instance = nullptr;

MixBusesComponent::MixBusesComponent (int count)
{
    // A newer container overwrites the pointer, and the destructor clears it only if it still
    // refers to this one.
    instance = this;

    // Bus names are shown only when there are two or more buses.
    for (int b = 0; b < count; ++b)
        addAndMakeVisible (strips.add (new MixBusComponent (b, count >= 2)));
}

MixBusesComponent::~MixBusesComponent()
{
    strips.clear();

    if (instance == this)
        instance = nullptr;
}

void MixBusesComponent::SetToMainState (int bus, bool on)
{
    // The index is shifted by one: with 4 strips, buses 0..2 reach strips 1..3. Bus -1 reaches
    // strip 0, which has no to-main button and so ignores it.
    if (bus >= -1 && bus < strips.size() - 1)
        strips[bus + 1]->SetToMainState (on);
}

void MixBusesComponent::ResetToMainButtons()
{
    for (auto* strip : strips)
        strip->PostToMainToggle (0);
}

void MixBusesComponent::ResetVolumes()
{
    for (auto* strip : strips)
        strip->ResetVolume();
}

void MixBusesComponent::UpdateEffectNames()
{
    for (auto* strip : strips)
        strip->UpdateEffectName();
}

void MixBusesComponent::LayoutForSize (int s)
{
    if (strips.isEmpty())
        return;

    const int y = s / 14;

    for (auto* strip : strips)
        strip->LayoutForSize (s);

    auto* loops = LoopChannelsComponent::GetInstance();
    // Height follows the loop strips when they exist; otherwise it is a strip height plus a margin
    // of y above and below.
    const int loopHeight = loops != nullptr ? loops->getHeight() : strips.getFirst()->getHeight() + 2 * y;
    int x = 12;

    for (int b = 1; b < strips.size(); ++b)
    {
        strips[b]->setTopLeftPosition (x, y);
        x += strips[b]->getWidth() + 12;
    }

    // The extra gap separates the main bus from the others only when there are others.
    if (strips.size() >= 2)
        x += loopHeight / 16;

    auto* main = strips.getFirst();
    main->setTopLeftPosition (x, y);
    setSize (main->getRight() + 12, loopHeight);
}
} // namespace Work
