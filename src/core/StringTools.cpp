/*
 * Implements the single instance of the XML record helpers. Lookup is by exact tag name. Values
 * are read and written through an attribute name that is unscrambled once. Space-separated integer
 * lists are parsed into distinct values.
 */
#include "core/StringTools.h"

#include "core/MemorySystem.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto valueAttributeText = ScrambleText<4> ("val");

// Tokens after the first keep their leading space. Two spaces in a row and a trailing space each
// give a lone " ", and a leading space gives an empty first token. Both are skipped instead of
// being counted as 0.
void addDistinctValue (juce::Array<int>& list, const juce::String& token)
{
    if (token.isEmpty() || token == " ")
        return;

    list.addIfNotAlreadyThere (token.getIntValue());
}
} // namespace

StringTools* StringTools::instance = nullptr;

void StringTools::CreateInstance()
{
    // A second call keeps the existing instance.
    if (instance == nullptr)
        instance = MemorySystem::New<StringTools>();
}

void StringTools::DestroyInstance()
{
    MemorySystem::Delete (instance);
    instance = nullptr;
}

juce::String& StringTools::GetValueAttributeName()
{
    // The name is cached in the instance, and later calls return the same string by reference.
    if (valueAttributeName.isEmpty())
        valueAttributeName = valueAttributeText.ToString();

    return valueAttributeName;
}

juce::XmlElement* StringTools::FindChildElement (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (!child->isTextElement() && child->getTagName() == tagName)
            return child;

    return nullptr;
}

void StringTools::RemoveChildElement (juce::XmlElement& parent, const juce::String& tagName)
{
    if (auto* child = FindChildElement (parent, tagName))
        parent.removeChildElement (child, true);
}

void StringTools::SetChildValue (juce::XmlElement& parent, const juce::String& tagName, const juce::String& value)
{
    auto* child = FindChildElement (parent, tagName);

    // Only the first matching child is updated, and later duplicates keep their old values.
    if (child == nullptr)
        child = parent.createNewChildElement (tagName);

    child->setAttribute (juce::Identifier (GetValueAttributeName()), value);
}

juce::String StringTools::GetChildValue (const juce::XmlElement& parent, const juce::String& tagName)
{
    if (auto* child = FindChildElement (parent, tagName))
        return child->getStringAttribute (GetValueAttributeName());

    return {};
}

juce::Array<int> StringTools::ParseIntegerList (const juce::String& text)
{
    juce::Array<int> list;
    int space = text.indexOfChar (' ');

    // With no space, the whole text is one value and is added without the distinct check. Empty
    // text gives an empty list.
    if (space < 0)
    {
        if (text.isNotEmpty())
            list.add (text.getIntValue());

        return list;
    }

    // The first token ends before the first space; every later one starts at a space.
    addDistinctValue (list, text.substring (0, space));

    // For "3 5 3" the spaces are found at 1 and 3, giving the tokens "3", " 5" and " 3". The list
    // becomes 3, 5.
    while (space >= 0)
    {
        // A result of -1 means no further space, so the last token runs to the end of the text.
        const int next = text.indexOfChar (space + 1, ' ');
        addDistinctValue (list, text.substring (space, next < 0 ? text.length() : next));
        space = next;
    }

    return list;
}
} // namespace Work
