#pragma once

#include "midi/MidiInputHub.h"

#include <memory>

namespace Work
{
/**
    Fans MIDI input out to the program's MIDI receivers (the callback items) by
    attaching every item to every MIDI input, and detaches them all while the message
    thread edits what they read.

    The items are attached only while disableCount is 0 and an input hub (normally the
    audio device manager) is set. Holds nest; only the outermost Disable detaches and
    only the matching Enable attaches again. Detaching returns only after a callback
    in progress has returned (the hub's Remove guarantees it), so after Disable the
    message thread may change the items' tables freely.

    Items are detached from exactly the inputs they were attached to, even if inputs
    have come or gone since. Message thread only.
*/
class MidiInputCallbackManager
{
public:
    /**
        A MIDI receiver. Derived classes call AttachToManager as the last step of their
        constructor and DetachFromManager as the first step of their destructor, so the
        MIDI thread never reaches a half-built or half-destroyed object.
    */
    class MidiInputCallbackItem : public juce::MidiInputCallback
    {
    public:
        explicit MidiInputCallbackItem (MidiInputCallbackManager* managerToUse) : callbackManager (managerToUse) {}
        ~MidiInputCallbackItem() override { DetachFromManager(); }

        MidiInputCallbackManager* GetCallbackManager() const noexcept { return callbackManager; }

    protected:
        void AttachToManager()
        {
            if (callbackManager != nullptr)
                callbackManager->AddItem (this);
        }

        void DetachFromManager()
        {
            if (callbackManager != nullptr)
                callbackManager->RemoveItem (this);
        }

    private:
        MidiInputCallbackManager* const callbackManager;

        JUCE_DECLARE_NON_COPYABLE (MidiInputCallbackItem)
    };

    explicit MidiInputCallbackManager (int initialDisableCount);
    ~MidiInputCallbackManager();

    /** Registers an item once (a second call changes nothing); attaches it when attached. */
    void AddItem (MidiInputCallbackItem* item);

    /** Unregisters an item, detaching it when attached; nothing when it is not registered. */
    void RemoveItem (MidiInputCallbackItem* item);

    void Disable();
    void Enable();

    /** Uses the MIDI inputs of this device manager (null: none). Nothing when unchanged. */
    void SetAudioDeviceManager (juce::AudioDeviceManager* manager);

    /** The same with any hub (tests use a fake one). Switching from one hub to another
        while attached detaches from the old one first. */
    void SetInputHub (MidiInputHub* hub);

    bool IsAttached() const noexcept { return disableCount == 0 && inputHub != nullptr; }
    int GetNumItems() const noexcept { return items.size(); }

private:
    void AttachAllItems();
    void DetachAllItems();
    void AttachItem (MidiInputCallbackItem* item);
    void DetachItem (MidiInputCallbackItem* item);

    juce::AudioDeviceManager* deviceManager = nullptr;
    std::unique_ptr<MidiInputHub> ownedHub;
    MidiInputHub* inputHub = nullptr;
    juce::Array<MidiInputCallbackItem*> items;
    juce::StringArray attachedInputs;
    int disableCount;

    JUCE_DECLARE_NON_COPYABLE (MidiInputCallbackManager)
};

/** Detaches every MIDI input callback item for the lifetime of the scope. */
class ScopedMidiInputDisabler
{
public:
    explicit ScopedMidiInputDisabler (MidiInputCallbackManager* managerToUse) : manager (managerToUse)
    {
        if (manager != nullptr)
            manager->Disable();
    }

    ~ScopedMidiInputDisabler()
    {
        if (manager != nullptr)
            manager->Enable();
    }

private:
    MidiInputCallbackManager* const manager;

    JUCE_DECLARE_NON_COPYABLE (ScopedMidiInputDisabler)
};
} // namespace Work
