/*
 * Keeps the registered MIDI receivers and attaches each of them to each input of the current hub
 * whenever no hold is active. attachedInputs records the input identifiers at attach time, so
 * every later detach and single-item attach uses exactly that list. Disable and Enable count
 * nested holds. SetInputHub and SetAudioDeviceManager detach from the old hub before attaching to
 * the new one.
 */
#include "midi/MidiInputCallbackManager.h"

namespace Work
{
MidiInputCallbackManager::MidiInputCallbackManager (int initialDisableCount) : disableCount (initialDisableCount) {}

MidiInputCallbackManager::~MidiInputCallbackManager() = default;

void MidiInputCallbackManager::AddItem (MidiInputCallbackItem* item)
{
    // A null or already registered item changes nothing, so an item is never attached twice.
    if (item == nullptr || !items.addIfNotAlreadyThere (item))
        return;

    if (IsAttached())
        AttachItem (item);
}

void MidiInputCallbackManager::RemoveItem (MidiInputCallbackItem* item)
{
    if (!items.contains (item))
        return;

    // Detached before it leaves items, so no input keeps a pointer to an unregistered item.
    if (IsAttached())
        DetachItem (item);

    items.removeFirstMatchingValue (item);
}

void MidiInputCallbackManager::Disable()
{
    // Detaching happens only when the count goes from 0 to 1; deeper holds only count.
    if (IsAttached())
        DetachAllItems();

    ++disableCount;
}

void MidiInputCallbackManager::Enable()
{
    jassert (disableCount > 0);
    // Attaches again only once the count reaches 0 with a hub set; inputs are listed afresh, so
    // inputs added during the hold are picked up.
    --disableCount;

    if (IsAttached())
        AttachAllItems();
}

void MidiInputCallbackManager::SetAudioDeviceManager (juce::AudioDeviceManager* manager)
{
    if (manager == deviceManager)
        return;

    // The new hub is handed over before ownedHub is replaced, so items are detached from the old
    // hub while it still exists; the move then destroys the old hub.
    auto hub = manager != nullptr ? std::make_unique<JuceMidiInputHub> (*manager) : nullptr;
    SetInputHub (hub.get());
    ownedHub = std::move (hub);
    deviceManager = manager;
}

void MidiInputCallbackManager::SetInputHub (MidiInputHub* hub)
{
    if (hub == inputHub)
        return;

    if (IsAttached())
        DetachAllItems();

    inputHub = hub;

    if (IsAttached())
        AttachAllItems();
}

void MidiInputCallbackManager::AttachAllItems()
{
    // This snapshot is what DetachAllItems later walks, not the hub's inputs at that time.
    attachedInputs.clear();

    for (const auto& input : inputHub->Inputs())
        attachedInputs.add (input.identifier);

    for (const auto& identifier : attachedInputs)
        for (auto* item : items)
            inputHub->Add (identifier, item);
}

void MidiInputCallbackManager::DetachAllItems()
{
    for (const auto& identifier : attachedInputs)
        for (auto* item : items)
            inputHub->Remove (identifier, item);

    attachedInputs.clear();
}

void MidiInputCallbackManager::AttachItem (MidiInputCallbackItem* item)
{
    // An item added while attached joins only the inputs in the current snapshot.
    for (const auto& identifier : attachedInputs)
        inputHub->Add (identifier, item);
}

void MidiInputCallbackManager::DetachItem (MidiInputCallbackItem* item)
{
    for (const auto& identifier : attachedInputs)
        inputHub->Remove (identifier, item);
}
} // namespace Work
