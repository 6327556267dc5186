#pragma once

#include "core/CallbackDisabler.h"
#include "core/GuiTimer.h"
#include "midi/MidiGuiHooks.h"
#include "midi/MidiGuiListener.h"
#include "midi/MidiInputCallbackManager.h"
#include "midi/MidiKey.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace Work::MidiCommands
{
/** The repeat filter in milliseconds; negative means no filter. Written on the message
    thread, read by MIDI dispatch. */
extern std::atomic<int64_t> RepeatFilterMs;

/** When true, a control change bound to a toggle always toggles, also for toggles
    that could follow its value. */
extern std::atomic<bool> ToggleControlChangeAsTrigger;

void SetRepeatFilterMs (int ms);
void SetToggleControlChangeAsTrigger (bool asTrigger);

/** The repeat filter of the settings' choice index: -1, then 5 ms to 1000 ms; an index
    outside 0..20 gives current unchanged. */
int64_t RepeatFilterMsForIndex (int index, int64_t current);

/** A binding of one key to one listener. lastFired (the creation time, then the time of
    the last delivery that passed the repeat filter) and lastDelivered (the last value
    passed on, -1 for none) are written only by MIDI dispatch. */
template <typename Listener>
struct MidiAssociation
{
    int64_t lastFired;
    Listener* listener;
    MidiKey key;
    int lastDelivered;
};

using CommandListenerMidiAssociation = MidiAssociation<CommandListener>;
using ControlChangeListenerMidiAssociation = MidiAssociation<ControlChangeListener>;
using ToggleListenerMidiAssociation = MidiAssociation<ToggleListener>;

/**
    Connects MIDI input to the widgets: keeps the registered listeners and their key
    bindings, receives every MIDI message on the MIDI input thread, drops ignored ones,
    applies the repeat filter and delivers each key to every matching binding
    (commands, then control changes, then toggles). On the GUI tick it opens the learn
    menus that widgets asked for. It also learns, stores, exports and imports the
    bindings and the ignore list.

    Threads: handleIncomingMidiMessage and DispatchKey run on the MIDI input thread and
    only read the tables, write the records' filter fields and push into the
    listeners' rings or atomics. Everything else runs on the message thread, and every
    change of a table is made inside a ScopedMidiInputDisabler, with this manager
    detached from every MIDI input. The manager's own disabler (the Manager base) holds
    dispatch out while the MIDI log window is shown.
*/
class MidiGuiManager : public GuiTimerClient,
                       public MidiInputCallbackManager::MidiInputCallbackItem,
                       public CallbackDisabler::Manager
{
public:
    class MidiCallbackDisablerMessageClient
    {
    public:
        /** MIDI input thread: a message arrived while dispatch is held out. */
        virtual void MidiMessageWhileDisabled() = 0;

    protected:
        ~MidiCallbackDisablerMessageClient() = default;
    };

    class MidiInputCallbackNotificationClient
    {
    public:
        /** MIDI input thread: a message that is not ignored arrived. */
        virtual void MidiInputNotification() = 0;

    protected:
        ~MidiInputCallbackNotificationClient() = default;
    };

    /** What became of an import from a file. */
    struct ImportResult
    {
        enum Outcome
        {
            imported,
            refused,  ///< not read (see errors: why); nothing changed
            wrongFile ///< not an associations file; nothing changed
        };

        Outcome outcome;
        /** Imported: the keys that could not be bound, one entry per line. Refused: why
            the file was not read, one sentence. */
        juce::String errors;
    };

    MidiGuiManager (juce::AudioDeviceManager* deviceManager, juce::PropertySet* settings,
                    MidiInputCallbackManager* callbackManager);
    ~MidiGuiManager() override;

    //==============================================================================
    // Registration (message thread). Registering a listener twice changes nothing.
    void RegisterCommandListener (CommandListener* listener);
    void RegisterControlChangeListener (ControlChangeListener* listener);
    void RegisterToggleListener (ToggleListener* listener);
    void UnregisterCommandListener (CommandListener* listener);
    void UnregisterControlChangeListener (ControlChangeListener* listener);
    void UnregisterToggleListener (ToggleListener* listener);

    juce::Array<int> GetCommandKeys (const CommandListener* listener) const;
    juce::Array<int> GetControlChangeKeys (const ControlChangeListener* listener) const;
    juce::Array<int> GetToggleKeys (const ToggleListener* listener) const;

    /** The registered listeners of each kind, in registration order. */
    const juce::Array<CommandListener*>& GetCommandListeners() const noexcept { return commands.listeners; }
    const juce::Array<ControlChangeListener*>& GetControlChangeListeners() const noexcept
    {
        return controlChanges.listeners;
    }
    const juce::Array<ToggleListener*>& GetToggleListeners() const noexcept { return toggles.listeners; }

    void SetMidiLearnMode (bool on);

    juce::AudioDeviceManager* GetAudioDeviceManager() const noexcept { return deviceManager; }

    /** Sets or clears a client. Returns only when no MIDI callback can still be using the
        previous one, so the caller may delete it right away. */
    void SetDisabledMessageClient (MidiCallbackDisablerMessageClient* client);
    void SetNotificationClient (MidiInputCallbackNotificationClient* client);

    //==============================================================================
    // MIDI input thread
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** Delivers one key to every matching binding, with the current time. Key 0 is
        never delivered. */
    void DispatchKey (MidiKey key) noexcept;
    void DispatchKeyAt (MidiKey key, int64_t nowMs) noexcept;

    //==============================================================================
    // Learn menus (message thread)
    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

    LearnMenu BuildLearnMenu (const CommandListener& listener) const;
    LearnMenu BuildLearnMenu (const ControlChangeListener& listener) const;
    LearnMenu BuildLearnMenu (const ToggleListener& listener) const;

    //==============================================================================
    // Learning and editing bindings (message thread). An empty text means success.
    juce::String TryAssignCommandKey (int key, CommandListener* listener);
    juce::String TryAssignControlChangeKey (int key, ControlChangeListener* listener);
    juce::String TryAssignToggleKey (int key, ToggleListener* listener);

    void AddCommandAssociation (int key, CommandListener* listener, bool save);
    void AddControlChangeAssociation (int key, ControlChangeListener* listener, bool save);
    void AddToggleAssociation (int key, ToggleListener* listener, bool save);
    void RemoveCommandAssociation (int key, CommandListener* listener, bool save);
    void RemoveControlChangeAssociation (int key, ControlChangeListener* listener, bool save);
    void RemoveToggleAssociation (int key, ToggleListener* listener, bool save);
    void RemoveAllCommandAssociations (CommandListener* listener, bool save);
    void RemoveAllControlChangeAssociations (ControlChangeListener* listener, bool save);
    void RemoveAllToggleAssociations (ToggleListener* listener, bool save);

    juce::String CommandKeysToString (const CommandListener* listener) const;
    juce::String ControlChangeKeysToString (const ControlChangeListener* listener) const;
    juce::String ToggleKeysToString (const ToggleListener* listener) const;

    //==============================================================================
    // Export and import (message thread; the dialogs go through Work::Dialogs)
    void ExportAssociations();
    void ImportAssociations();

    /** Writes every binding to file; on success remembers it as the last file. */
    bool ExportAssociationsToFile (const juce::File& file);

    /** Replaces every binding by those of file. */
    ImportResult ImportAssociationsFromFile (const juce::File& file);

    /** The file that export writes when the user chose `chosen`: the extension is
        appended when chosen has another one. */
    static juce::File WithAssociationsExtension (const juce::File& chosen);

    //==============================================================================
    // Ignore list (message thread)
    void SetIgnoreList (const juce::Array<int>& keys);
    void LoadIgnoreList();
    const juce::Array<int>& GetIgnoreList() const noexcept { return ignoreList; }

    /** The stored associations tree as kept in memory. */
    const juce::XmlElement& GetAssociationsXml() const noexcept { return *associationsXml; }

private:
    template <typename Listener>
    struct Bindings
    {
        juce::Array<Listener*> listeners;
        juce::Array<MidiAssociation<Listener>> associations;
    };

    template <typename Listener>
    void Register (Bindings<Listener>& table, Listener* listener);
    template <typename Listener>
    void Unregister (Bindings<Listener>& table, Listener* listener);
    template <typename Listener>
    juce::Array<int> KeysOf (const Bindings<Listener>& table, const Listener* listener) const;
    template <typename Listener>
    void Add (Bindings<Listener>& table, MidiKey key, Listener* listener, bool save);
    template <typename Listener>
    void Remove (Bindings<Listener>& table, MidiKey key, Listener* listener, bool save);
    template <typename Listener>
    void RemoveAll (Bindings<Listener>& table, Listener* listener, bool save);
    template <typename Listener>
    void SaveKeys (const Bindings<Listener>& table, const Listener* listener);
    template <typename Listener>
    LearnMenu BuildMenu (const Bindings<Listener>& table, const Listener& listener, bool withValue,
                         const juce::String& headerSuffix) const;
    template <typename Listener>
    void ServeLearnRequests (Bindings<Listener>& table);
    template <typename Listener>
    juce::String ImportKeys (const juce::XmlElement& root, Bindings<Listener>& table,
                             juce::String (MidiGuiManager::*assign) (int, Listener*));

    template <typename Listener>
    juce::String FindConflictIn (const juce::Array<MidiAssociation<Listener>>& associations,
                                 const MidiGuiListener* listener, MidiKey key, bool ownKind) const;

    bool IsIgnored (MidiKey key) const noexcept;
    void StoreAssociations();
    void ReadIgnoreList();
    juce::File GetStartLocation() const;

    /** Collects the saves of a long edit into one. */
    struct ScopedSaveBatch
    {
        explicit ScopedSaveBatch (MidiGuiManager& m) : manager (m) { ++manager.saveHold; }
        ~ScopedSaveBatch();
        MidiGuiManager& manager;
    };

    Bindings<CommandListener> commands;
    Bindings<ControlChangeListener> controlChanges;
    Bindings<ToggleListener> toggles;
    juce::AudioDeviceManager* const deviceManager;
    juce::PropertySet* const settings;
    std::unique_ptr<juce::XmlElement> associationsXml;
    std::atomic<MidiCallbackDisablerMessageClient*> disabledClient { nullptr };
    std::atomic<MidiInputCallbackNotificationClient*> notificationClient { nullptr };
    juce::Array<int> ignoreList;
    int saveHold = 0;
    bool savePending = false;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE (MidiGuiManager)
};
} // namespace Work::MidiCommands
