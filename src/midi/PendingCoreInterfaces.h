/*
 * Provides a GUI timer callback interface, a counted gate that allows or refuses callbacks
 * together with a scope guard that counts running callbacks, and helpers that keep one value per
 * child tag in that child's "v" attribute.
 */
#pragma once
// Temporary stand-ins for core services that are not merged yet.

#include <atomic>
#include <cstdint>
#include <thread>

namespace Work
{
class GuiTimerClient
{
public:
    virtual ~GuiTimerClient () = default;
    virtual void GuiTimerCallback (int64_t nowMs, int msSinceTimerCreated) = 0;
};

namespace CallbackDisabler
{
class Manager
{
public:
    // Disable and Enable count rather than set a flag, so nested disables need as many enables
    // before callbacks are allowed again.
    void Disable () noexcept { disableCount.fetch_add (1); }
    void Enable () noexcept { disableCount.fetch_add (-1); }

    std::atomic<int32_t> disableCount{0};
    std::atomic<int32_t> callbackRunning{0};
};

class ScopedCallback
{
public:
    explicit ScopedCallback (Manager& m) noexcept
        : allowed (enter (m))
        , manager (m)
    {
    }
    // Decrements even when allowed is false, because enter always incremented.
    ~ScopedCallback () { manager.callbackRunning.fetch_add (-1); }

    const bool allowed;

private:
    static bool enter (Manager& m) noexcept
    {
        // Counting the callback as running before reading disableCount means a caller that
        // disables and then sees callbackRunning at zero knows no callback can still act on the
        // old count.
        m.callbackRunning.fetch_add (1);
        return m.disableCount.load () == 0;
    }

    Manager& manager;
};
} // namespace CallbackDisabler
} // namespace Work

#include <juce_core/juce_core.h>

namespace Work::StringTools
{
inline const juce::String& GetValueAttributeName ()
{
    static const juce::String name ("v");
    return name;
}

// Only the first child with the tag is found, so only that one is read, updated or removed.
inline juce::XmlElement* FindChild (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child : parent.getChildIterator ())
        if (child->getTagName () == tagName)
            return child;

    return nullptr;
}

inline void RemoveChildElement (juce::XmlElement& parent, const juce::String& tagName)
{
    if (auto* child = FindChild (parent, tagName))
        parent.removeChildElement (child, true);
}

inline void SetChildValue (juce::XmlElement& parent, const juce::String& tagName, const juce::String& value)
{
    auto* child = FindChild (parent, tagName);

    // Creates the child when it is absent, so a later GetChildValue finds the value.
    if (child == nullptr)
        child = parent.createNewChildElement (tagName);

    child->setAttribute (GetValueAttributeName (), value);
}

inline juce::String GetChildValue (const juce::XmlElement& parent, const juce::String& tagName)
{
    auto* child = FindChild (parent, tagName);
    // Empty when the child is absent, which looks the same as a stored empty value.
    return child != nullptr ? child->getStringAttribute (GetValueAttributeName ()) : juce::String ();
}
} // namespace Work::StringTools
