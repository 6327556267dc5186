#pragma once

#include <juce_core/juce_core.h>

namespace Work
{
/**
    Text helpers of the message thread: the name of the value attribute of the
    program's small XML records (<tagName V="value"/>), the child-element operations
    those records are built on, and the integer-list parser.

    Child elements are matched by exact, case-sensitive comparison of their tag
    names. (The framework's own lookups by name ignore case, so "Abc" and "abc" would
    end up as one record.)

    One instance, made by CreateInstance when the core services start and freed by
    DestroyInstance when they stop, in memory from the global allocator. Instance()
    is null outside that time and when the allocation failed.
*/
class StringTools
{
public:
    static void CreateInstance();
    static void DestroyInstance();
    static StringTools* Instance() noexcept { return instance; }

    /** The value attribute's name, unscrambled on first use. */
    juce::String& GetValueAttributeName();

    /** Removes and deletes the first child with this tag name; nothing when there is none. */
    void RemoveChildElement (juce::XmlElement& parent, const juce::String& tagName);

    /** Sets the value attribute of the first child with this tag name, appending a
        new child with that name when there is none. */
    void SetChildValue (juce::XmlElement& parent, const juce::String& tagName, const juce::String& value);

    /** The value attribute of the first child with this tag name; empty when there
        is no such child or it has no value. */
    juce::String GetChildValue (const juce::XmlElement& parent, const juce::String& tagName);

    /** The first child element whose tag name is exactly tagName, or null. */
    static juce::XmlElement* FindChildElement (const juce::XmlElement& parent, const juce::String& tagName);

    /** The distinct integers of a space-separated list, in order of first appearance.
        A token that does not start with a number counts as 0. */
    static juce::Array<int> ParseIntegerList (const juce::String& text);

private:
    juce::String valueAttributeName;

    static StringTools* instance;
};
} // namespace Work
