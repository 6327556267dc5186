/*
 * Holds three binding tables, for command, control-change and toggle listeners, each pairing a
 * listener with a MIDI key. Registration loads a listener's keys from the associations XML kept in
 * the settings, and every learnt or removed key rewrites that XML. Incoming messages arrive on the
 * MIDI input thread, pass the ignore list and the repeat filter, and reach each matching binding.
 * Learn menus are served from the GUI timer, and table changes are made under a
 * ScopedMidiInputDisabler from the callback manager.
 */
#include "midi/MidiGuiManager.h"

#include "core/NowMs.h"
#include "core/SafeXml.h"
#include "midi/AssociationsXml.h"
#include "midi/MidiTexts.h"

namespace Work::MidiCommands
{
// The filter window in milliseconds, shared by all bindings; a negative value switches the filter
// off.
std::atomic<int64_t> RepeatFilterMs { -1 };
// When set, control changes reach value-following toggles as plain toggles instead of values.
std::atomic<bool> ToggleControlChangeAsTrigger { false };

void SetRepeatFilterMs (int ms) { RepeatFilterMs.store ((int64_t) ms); }

void SetToggleControlChangeAsTrigger (bool asTrigger) { ToggleControlChangeAsTrigger.store (asTrigger); }

// Maps a menu index 0..20 to a window: 0 is off, then 5 to 20 in steps of 5, 30 to 50 in steps of
// 10, 75 and 100, 150 to 300 in steps of 50, and 400 to 1000 in steps of 100. For example, index
// 12 gives 50 * 12 - 350 = 250. Any other index leaves current unchanged.
int64_t RepeatFilterMsForIndex (int index, int64_t current)
{
    if (index < 0 || index > 20)
        return current;
    if (index == 0)
        return -1;
    if (index <= 4)
        return 5 * index;
    if (index <= 7)
        return 10 * index - 20;
    if (index <= 9)
        return 25 * index - 125;
    if (index <= 13)
        return 50 * index - 350;
    return 100 * index - 1000;
}

namespace
{
/** A command trigger passes when the filter is off or the binding's last delivery
    is older than the filter window. */
template <typename Association>
bool PassesTimeFilter (Association& a, int64_t window, int64_t now) noexcept
{
    if (window < 0)
        return true;

    // With a 50 ms window and lastFired 1000, a trigger at 1050 is dropped and one at 1051 passes.
    // Dropped triggers leave lastFired alone, so the window counts from the last delivered press.
    if (a.lastFired + window >= now)
        return false;

    a.lastFired = now;
    return true;
}

/** A value passes unless it is a 0 that repeats a delivered 0 inside the window. */
template <typename Association>
bool PassesValueFilter (Association& a, int64_t window, int value, int64_t now) noexcept
{
    if (window >= 0)
    {
        // Only a repeated zero is dropped. With a 20 ms window and a zero delivered at 100, a zero
        // at 115 is dropped and one at 121 passes; any nonzero value always passes.
        if (value == 0 && a.lastDelivered == 0 && a.lastFired + window >= now)
            return false;

        a.lastFired = now;
    }

    // lastDelivered is updated even with the filter off, so switching the filter on works from the
    // current state.
    a.lastDelivered = value;
    return true;
}

MidiKey KeyToBind (const CommandListener&, MidiKey key) { return key; }
MidiKey KeyToBind (const ControlChangeListener&, MidiKey key) { return WithoutValue (key); }
// A toggle binds a control change without its value only when it follows values; otherwise the key
// is bound as received.
MidiKey KeyToBind (const ToggleListener& listener, MidiKey key)
{
    return IsControlChangeKey (key) && listener.controlChangeFollowsValue ? WithoutValue (key) : key;
}

/** The key as a binding of this kind holds it: control-change bindings never keep a value. */
MidiKey StoredKey (const ControlChangeListener&, MidiKey key) { return WithoutValue (key); }
// Commands and toggles keep the key as passed, so Add stores whatever KeyToBind chose for them.
template <typename Listener>
MidiKey StoredKey (const Listener&, MidiKey key)
{
    return key;
}

void StartLearning (MidiGuiHooks& hooks, CommandListener& l) { hooks.LearnCommandFromMidiLog (l); }
void StartLearning (MidiGuiHooks& hooks, ControlChangeListener& l) { hooks.LearnControlChangeFromMidiLog (l); }
void StartLearning (MidiGuiHooks& hooks, ToggleListener& l) { hooks.LearnToggleFromMidiLog (l); }
} // namespace

//==============================================================================
MidiGuiManager::MidiGuiManager (juce::AudioDeviceManager* deviceManagerToUse, juce::PropertySet* settingsToUse,
                                MidiInputCallbackManager* callbackManager) :
    MidiInputCallbackItem (callbackManager),
    deviceManager (deviceManagerToUse), settings (settingsToUse)
{
    // Missing or unparsable stored associations fall back to an empty element named after the
    // settings key, so every later lookup has a root.
    if (settings != nullptr)
        associationsXml = SafeXml::Parse (settings->getValue (Texts::AssociationsKey()));

    if (associationsXml == nullptr)
        associationsXml = std::make_unique<juce::XmlElement> (Texts::AssociationsKey());

    ReadIgnoreList();
    AttachToManager();
}

MidiGuiManager::~MidiGuiManager() { DetachFromManager(); }

//==============================================================================
template <typename Listener>
void MidiGuiManager::Register (Bindings<Listener>& table, Listener* listener)
{
    // Null and already registered listeners are ignored, so keys are never loaded twice.
    if (listener == nullptr || table.listeners.contains (listener))
        return;

    ScopedMidiInputDisabler scope (GetCallbackManager());
    table.listeners.add (listener);

    // Keys are read by serialization name, so listeners sharing a display name receive the same
    // stored keys; invalid entries in the text are dropped.
    const auto stored = AssociationsXml::ParseKeyList (
        AssociationsXml::GetChildValue (*associationsXml, listener->GetSerializationName()));

    // save is false, so loading writes nothing back.
    for (auto key : stored.keys)
        Add (table, key, listener, false);
}

template <typename Listener>
void MidiGuiManager::Unregister (Bindings<Listener>& table, Listener* listener)
{
    if (!table.listeners.contains (listener))
        return;

    ScopedMidiInputDisabler scope (GetCallbackManager());
    table.listeners.removeFirstMatchingValue (listener);
    // The stored XML is left as it is, so registering the listener again restores its keys.
    table.associations.removeIf ([listener] (const auto& a) { return a.listener == listener; });
}

void MidiGuiManager::RegisterCommandListener (CommandListener* l) { Register (commands, l); }
void MidiGuiManager::RegisterControlChangeListener (ControlChangeListener* l) { Register (controlChanges, l); }
void MidiGuiManager::RegisterToggleListener (ToggleListener* l) { Register (toggles, l); }
void MidiGuiManager::UnregisterCommandListener (CommandListener* l) { Unregister (commands, l); }
void MidiGuiManager::UnregisterControlChangeListener (ControlChangeListener* l) { Unregister (controlChanges, l); }
void MidiGuiManager::UnregisterToggleListener (ToggleListener* l) { Unregister (toggles, l); }

template <typename Listener>
juce::Array<int> MidiGuiManager::KeysOf (const Bindings<Listener>& table, const Listener* listener) const
{
    juce::Array<int> keys;

    // Keys come out in binding order, which is the order in which BuildMenu numbers them.
    for (const auto& a : table.associations)
        if (a.listener == listener)
            keys.add ((int) a.key);

    return keys;
}

juce::Array<int> MidiGuiManager::GetCommandKeys (const CommandListener* l) const { return KeysOf (commands, l); }
juce::Array<int> MidiGuiManager::GetControlChangeKeys (const ControlChangeListener* l) const
{
    return KeysOf (controlChanges, l);
}
juce::Array<int> MidiGuiManager::GetToggleKeys (const ToggleListener* l) const { return KeysOf (toggles, l); }

void MidiGuiManager::SetDisabledMessageClient (MidiCallbackDisablerMessageClient* client)
{
    ScopedMidiInputDisabler scope (GetCallbackManager());
    disabledClient = client;
}

void MidiGuiManager::SetNotificationClient (MidiInputCallbackNotificationClient* client)
{
    ScopedMidiInputDisabler scope (GetCallbackManager());
    notificationClient = client;
}

void MidiGuiManager::SetMidiLearnMode (bool on)
{
    // Only command listeners get the flag.
    for (auto* listener : commands.listeners)
        listener->learnModeEnabled = on;
}

//==============================================================================
bool MidiGuiManager::IsIgnored (MidiKey key) const noexcept
{
    for (auto entry : ignoreList)
        if (KeysMatch ((MidiKey) entry, key))
            return true;

    return false;
}

void MidiGuiManager::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    CallbackDisabler::ScopedCallback scope (*this);

    const auto key = GetKeyOfMessage (message.getRawData(), message.getRawDataSize());

    // Ignored keys return before either client is told, so they leave no trace.
    if (IsIgnored (key))
        return;

    // While input is disabled the key is not dispatched; the disabled-message client hears of it
    // instead.
    if (!scope.allowed)
    {
        if (auto* client = disabledClient.load())
            client->MidiMessageWhileDisabled();
    }
    else
    {
        DispatchKey (key);
    }

    // This notification follows a dispatch and a disabled message alike.
    if (auto* client = notificationClient.load())
        client->MidiInputNotification();
}

void MidiGuiManager::DispatchKey (MidiKey key) noexcept { DispatchKeyAt (key, NowMs()); }

void MidiGuiManager::DispatchKeyAt (MidiKey key, int64_t now) noexcept
{
    if (key == 0)
        return;

    // The window is read once, so every binding in this dispatch uses the same value.
    const int64_t window = RepeatFilterMs.load();
    // The low byte of the key is the value handed to control-change listeners and to
    // value-following toggles.
    const int value = (int) (key & 0xFF);

    // One key can fire several bindings across all three tables when shareable listeners share it,
    // and each binding keeps its own filter state.
    for (auto& a : commands.associations)
        if (KeysMatch (a.key, key) && PassesTimeFilter (a, window, now))
            a.listener->TriggerFromMidi (now);

    for (auto& a : controlChanges.associations)
        if (KeysMatch (a.key, key) && PassesValueFilter (a, window, value, now))
            a.listener->SetValueFromMidi (value);

    // followValues is false for keys that are not control changes, and whenever control changes
    // are set to act as triggers. In that case every matching toggle goes through the time filter
    // and toggles, whether or not it follows values.
    const bool followValues = !ToggleControlChangeAsTrigger.load() && IsControlChangeKey (key);

    for (auto& a : toggles.associations)
    {
        if (!KeysMatch (a.key, key))
            continue;

        if (followValues && a.listener->controlChangeFollowsValue)
        {
            if (PassesValueFilter (a, window, value, now))
                a.listener->ControlChangeFromMidi (now, value);
        }
        else if (PassesTimeFilter (a, window, now))
        {
            a.listener->ToggleFromMidi (now);
        }
    }
}

//==============================================================================
template <typename Listener>
LearnMenu MidiGuiManager::BuildMenu (const Bindings<Listener>& table, const Listener& listener, bool withValue,
                                     const juce::String& headerSuffix) const
{
    LearnMenu menu;
    // The header is the learn prefix, the display name and, for value-following toggles, a marker.
    menu.header = Texts::LearnMenuHeader() + listener.GetDisplayName() + headerSuffix;
    menu.items.add ({ 1, Texts::LearnMenuLearnItem() });
    menu.keys = KeysOf (table, &listener);

    // Item IDs follow the LearnMenu rule: with two keys, 1 learns, 2 removes the first key and 3
    // removes the second.
    for (int i = 0; i < menu.keys.size(); ++i)
        menu.items.add ({ i + 2, Texts::LearnMenuRemovePrefix() + DescribeKey ((MidiKey) menu.keys[i], withValue) +
                                     Texts::LearnMenuRemoveSuffix() });

    return menu;
}

LearnMenu MidiGuiManager::BuildLearnMenu (const CommandListener& l) const { return BuildMenu (commands, l, true, {}); }

LearnMenu MidiGuiManager::BuildLearnMenu (const ControlChangeListener& l) const
{
    return BuildMenu (controlChanges, l, false, {});
}

LearnMenu MidiGuiManager::BuildLearnMenu (const ToggleListener& l) const
{
    // A toggle that follows values shows its keys without a value, like a control-change listener.
    return BuildMenu (toggles, l, !l.controlChangeFollowsValue,
                      l.controlChangeFollowsValue ? Texts::LearnMenuFollowsValue() : juce::String());
}

template <typename Listener>
void MidiGuiManager::ServeLearnRequests (Bindings<Listener>& table)
{
    // The menu is modal and timers keep ticking inside it: the request is cleared and
    // the manager marked busy before it is shown, and the listener is looked up again
    // afterwards, because the user interface may have changed the tables meanwhile.
    for (int i = 0; i < table.listeners.size(); ++i)
    {
        auto* listener = table.listeners[i];

        if (!listener->learnRequested)
            continue;

        listener->learnRequested = false;
        auto* hooks = MidiGuiHooks::GetInstance();

        // With no hooks installed the request is still cleared, so it is dropped rather than
        // retried.
        if (hooks == nullptr)
            continue;

        const auto menu = BuildLearnMenu (*listener);

        menuOpen = true;
        const int result = hooks->ShowLearnMenu (menu, listener->owner);
        menuOpen = false;

        if (!table.listeners.contains (listener))
            continue;

        // A result of 0 (menu dismissed), or an ID outside the key snapshot, does nothing.
        // Removals use the keys as they were when the menu was built, and they are saved.
        if (result == 1)
            StartLearning (*hooks, *listener);
        else if (result >= 2 && result - 2 < menu.keys.size())
            Remove (table, (MidiKey) menu.keys[result - 2], listener, true);
    }
}

void MidiGuiManager::GuiTimerCallback (const juce::Time&, int)
{
    // This stops a timer tick inside the modal menu from opening a second menu.
    if (menuOpen)
        return;

    ServeLearnRequests (commands);
    ServeLearnRequests (controlChanges);
    ServeLearnRequests (toggles);
}

//==============================================================================
template <typename Listener>
juce::String MidiGuiManager::FindConflictIn (const juce::Array<MidiAssociation<Listener>>& associations,
                                             const MidiGuiListener* listener, MidiKey key, bool ownKind) const
{
    for (const auto& a : associations)
    {
        if (!KeysMatch (a.key, key))
            continue;

        const MidiGuiListener* other = a.listener;

        // A listener already on the key is a conflict only in its own table; in the other tables
        // its own binding is passed over.
        if (other == listener)
        {
            if (ownKind)
                return Texts::AlreadyBound();
        }
        else if (!(other->shareable && listener->shareable))
        {
            // Another listener conflicts unless both are shareable, and the first conflict in
            // table order is the one reported.
            return Texts::ConflictPrefix() + other->GetDisplayName() + Texts::ConflictSuffix();
        }
    }

    return {};
}

juce::String MidiGuiManager::TryAssignCommandKey (int key, CommandListener* listener)
{
    // The error text carries the rejected key, and nothing is changed.
    if (listener == nullptr || !IsValidKey (key))
        return Texts::InvalidKey() + juce::String (key);

    ScopedMidiInputDisabler scope (GetCallbackManager());
    const auto bound = KeyToBind (*listener, (MidiKey) key);
    // Command keys are checked against commands and toggles but not control changes, so a command
    // and a control-change listener can share a key.
    auto error = FindConflictIn (commands.associations, listener, bound, true);

    if (error.isEmpty())
        error = FindConflictIn (toggles.associations, listener, bound, false);

    if (error.isEmpty())
        Add (commands, bound, listener, true);

    return error;
}

juce::String MidiGuiManager::TryAssignControlChangeKey (int key, ControlChangeListener* listener)
{
    if (listener == nullptr || !IsValidKey (key))
        return Texts::InvalidKey() + juce::String (key);

    ScopedMidiInputDisabler scope (GetCallbackManager());
    const auto bound = KeyToBind (*listener, (MidiKey) key);
    // The same applies here: control-change keys are not checked against commands.
    auto error = FindConflictIn (controlChanges.associations, listener, bound, true);

    if (error.isEmpty())
        error = FindConflictIn (toggles.associations, listener, bound, false);

    if (error.isEmpty())
        Add (controlChanges, bound, listener, true);

    return error;
}

juce::String MidiGuiManager::TryAssignToggleKey (int key, ToggleListener* listener)
{
    if (listener == nullptr || !IsValidKey (key))
        return Texts::InvalidKey() + juce::String (key);

    ScopedMidiInputDisabler scope (GetCallbackManager());
    const auto bound = KeyToBind (*listener, (MidiKey) key);
    auto error = FindConflictIn (toggles.associations, listener, bound, true);

    if (error.isEmpty())
        error = FindConflictIn (controlChanges.associations, listener, bound, false);

    // Commands look at toggles when they learn, so toggles look at commands: a button
    // that is not shared never ends up on the same key as another, whichever learnt first.
    if (error.isEmpty())
        error = FindConflictIn (commands.associations, listener, bound, false);

    if (error.isEmpty())
        Add (toggles, bound, listener, true);

    return error;
}

//==============================================================================
template <typename Listener>
void MidiGuiManager::Add (Bindings<Listener>& table, MidiKey key, Listener* listener, bool save)
{
    ScopedMidiInputDisabler scope (GetCallbackManager());
    // Control-change keys are stored without their value whichever entry point added them. Add
    // does not look for an equal binding itself; the TryAssign methods do that through
    // FindConflictIn.
    table.associations.add ({ NowMs(), listener, StoredKey (*listener, key), -1 });

    if (save)
        SaveKeys (table, listener);
}

template <typename Listener>
void MidiGuiManager::Remove (Bindings<Listener>& table, MidiKey key, Listener* listener, bool save)
{
    ScopedMidiInputDisabler scope (GetCallbackManager());

    for (int i = 0; i < table.associations.size(); ++i)
    {
        const auto& a = table.associations.getReference (i);

        // Only the first matching binding is removed, and the XML is saved only when one was
        // found.
        if (a.listener == listener && KeysMatch (a.key, key))
        {
            table.associations.remove (i);

            if (save)
                SaveKeys (table, listener);

            return;
        }
    }
}

template <typename Listener>
void MidiGuiManager::RemoveAll (Bindings<Listener>& table, Listener* listener, bool save)
{
    ScopedMidiInputDisabler scope (GetCallbackManager());
    // The batch turns each Remove's save into a pending one, so the settings are written once when
    // RemoveAll returns.
    ScopedSaveBatch batch (*this);

    for (;;)
    {
        // Keys are fetched again each round because Remove changes the table; the loop ends when
        // the listener has none left.
        const auto keys = KeysOf (table, listener);

        if (keys.isEmpty())
            return;

        Remove (table, (MidiKey) keys.getFirst(), listener, save);
    }
}

template <typename Listener>
void MidiGuiManager::SaveKeys (const Bindings<Listener>& table, const Listener* listener)
{
    const auto text = AssociationsXml::KeysToText (KeysOf (table, listener));

    // An empty list removes the child instead of storing an empty value. The child holds only this
    // listener's keys, so listeners sharing a serialization name overwrite each other's entry.
    if (text.isNotEmpty())
        AssociationsXml::SetChildValue (*associationsXml, listener->GetSerializationName(), text);
    else
        AssociationsXml::RemoveChildElement (*associationsXml, listener->GetSerializationName());

    StoreAssociations();
}

void MidiGuiManager::StoreAssociations()
{
    // The write waits until the outermost batch ends.
    if (saveHold > 0)
    {
        savePending = true;
        return;
    }

    savePending = false;

    // With no settings nothing is written, and the pending mark is still cleared.
    if (settings != nullptr)
        settings->setValue (Texts::AssociationsKey(), associationsXml.get());
}

MidiGuiManager::ScopedSaveBatch::~ScopedSaveBatch()
{
    // Only the outermost batch writes, and only when a save was requested during it.
    if (--manager.saveHold == 0 && manager.savePending)
        manager.StoreAssociations();
}

void MidiGuiManager::AddCommandAssociation (int key, CommandListener* l, bool save)
{
    // Unlike TryAssignCommandKey, this makes no validity or conflict check.
    Add (commands, (MidiKey) key, l, save);
}

void MidiGuiManager::AddControlChangeAssociation (int key, ControlChangeListener* l, bool save)
{
    Add (controlChanges, (MidiKey) key, l, save);
}

void MidiGuiManager::AddToggleAssociation (int key, ToggleListener* l, bool save)
{
    Add (toggles, (MidiKey) key, l, save);
}

void MidiGuiManager::RemoveCommandAssociation (int key, CommandListener* l, bool save)
{
    // Removes the listener's first binding that matches key, if there is one.
    Remove (commands, (MidiKey) key, l, save);
}

void MidiGuiManager::RemoveControlChangeAssociation (int key, ControlChangeListener* l, bool save)
{
    Remove (controlChanges, (MidiKey) key, l, save);
}

void MidiGuiManager::RemoveToggleAssociation (int key, ToggleListener* l, bool save)
{
    Remove (toggles, (MidiKey) key, l, save);
}

void MidiGuiManager::RemoveAllCommandAssociations (CommandListener* l, bool save) { RemoveAll (commands, l, save); }

void MidiGuiManager::RemoveAllControlChangeAssociations (ControlChangeListener* l, bool save)
{
    RemoveAll (controlChanges, l, save);
}

void MidiGuiManager::RemoveAllToggleAssociations (ToggleListener* l, bool save) { RemoveAll (toggles, l, save); }

juce::String MidiGuiManager::CommandKeysToString (const CommandListener* l) const
{
    // This is the same space-separated text that is stored in the XML.
    return AssociationsXml::KeysToText (KeysOf (commands, l));
}

juce::String MidiGuiManager::ControlChangeKeysToString (const ControlChangeListener* l) const
{
    return AssociationsXml::KeysToText (KeysOf (controlChanges, l));
}

juce::String MidiGuiManager::ToggleKeysToString (const ToggleListener* l) const
{
    return AssociationsXml::KeysToText (KeysOf (toggles, l));
}
} // namespace Work::MidiCommands
