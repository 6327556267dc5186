#include "dialogs/gui/KeyboardHome.h"

namespace Work
{
namespace
{
juce::Component::SafePointer<juce::Component> homeComponent;

bool CanTakeFocus (const juce::Component* component)
{
    return component != nullptr && component->isShowing() && !component->isCurrentlyBlockedByAnotherModalComponent();
}
} // namespace

void KeyboardHome::Set (juce::Component* home) { homeComponent = home; }

juce::Component* KeyboardHome::Get() { return homeComponent.getComponent(); }

void KeyboardHome::Return (juce::Component* previous)
{
    auto* home = Get();
    const bool inHomeWindow =
        home != nullptr && previous != nullptr && previous->getTopLevelComponent() == home->getTopLevelComponent();
    auto* target = CanTakeFocus (previous) && !inHomeWindow ? previous : home;

    if (!CanTakeFocus (target))
        return;

    // The framework may still count the target as focused while the window system
    // has moved the focus away with the closed window: the window asks for it again.
    if (auto* peer = target->getPeer(); peer != nullptr && !peer->isFocused())
        peer->grabFocus();

    target->grabKeyboardFocus();
}

KeyboardHome::Scope::Scope() : previous (juce::Component::getCurrentlyFocusedComponent()) {}

KeyboardHome::Scope::~Scope() { Return (previous.getComponent()); }
} // namespace Work
