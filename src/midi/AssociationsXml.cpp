/*
 * Turns the space-separated key lists of the stored associations into checked, deduplicated,
 * capped key arrays and back. It also forwards child-value access to the string tools, which may
 * be absent.
 */
#include "midi/AssociationsXml.h"

#include "core/SafeXml.h"
#include "core/StringTools.h"

#include <unordered_set>

namespace Work::MidiCommands::AssociationsXml
{
namespace
{
/** The value of a token of 1 to 8 decimal digits; -1 for anything else. */
int64_t PlainDecimal (const char* start, const char* end) noexcept
{
    // The eight-digit cap bounds the value at 99999999, so the accumulation cannot overflow; an
    // empty token or a sign such as "+5" gives -1.
    if (end == start || end - start > 8)
        return -1;

    int64_t value = 0;

    for (auto* p = start; p != end; ++p)
    {
        if (*p < '0' || *p > '9')
            return -1;

        value = value * 10 + (*p - '0');
    }

    return value;
}
} // namespace

KeyList ParseKeyList (const juce::String& text, int maxKeys)
{
    KeyList list;
    std::unordered_set<MidiKey> seen;

    // One pass over the bytes: indexing a juce::String walks it from the start.
    for (const char* p = text.toRawUTF8();;)
    {
        // Runs of spaces are skipped, so "  12   7 " yields the tokens "12" and "7"; a text of
        // only spaces gives an empty list.
        while (*p == ' ')
            ++p;

        if (*p == 0)
            return list;

        const char* start = p;

        while (*p != 0 && *p != ' ')
            ++p;

        const auto value = PlainDecimal (start, p);

        if (!IsValidKey (value))
        {
            // Each reported token is cut to 16 characters, and bytes that are not valid UTF-8 are
            // reported as "?".
            if (list.invalid.size() < maxReportedEntries)
                list.invalid.add (SafeXml::IsValidUtf8 (start, (size_t) (p - start))
                                      ? juce::String::fromUTF8 (start, (int) (p - start)).substring (0, 16)
                                      : juce::String ("?"));
            else
                ++list.skipped;
        }
        else if (seen.insert ((MidiKey) value).second)
        {
            // A repeated key is dropped without counting it in skipped. With maxKeys 2 and 5, 6
            // and 7 all valid, "5 5 6 7" keeps 5 and 6 and skips 1.
            if (list.keys.size() < maxKeys)
                list.keys.add ((MidiKey) value);
            else
                ++list.skipped;
        }
    }
}

juce::String KeysToText (const juce::Array<int>& keys)
{
    juce::String text;

    // {3, 17} becomes "3 17"; an empty array gives an empty string.
    for (auto key : keys)
    {
        if (text.isNotEmpty())
            text << ' ';

        text << key;
    }

    return text;
}

juce::String ValueAttributeName()
{
    // These wrappers return an empty string, or do nothing, when StringTools has no instance.
    auto* tools = StringTools::Instance();
    return tools != nullptr ? tools->GetValueAttributeName() : juce::String();
}

juce::String GetChildValue (const juce::XmlElement& parent, const juce::String& tagName)
{
    auto* tools = StringTools::Instance();
    return tools != nullptr ? tools->GetChildValue (parent, tagName) : juce::String();
}

void SetChildValue (juce::XmlElement& parent, const juce::String& tagName, const juce::String& value)
{
    if (auto* tools = StringTools::Instance())
        tools->SetChildValue (parent, tagName, value);
}

void RemoveChildElement (juce::XmlElement& parent, const juce::String& tagName)
{
    if (auto* tools = StringTools::Instance())
        tools->RemoveChildElement (parent, tagName);
}

const juce::XmlElement* FindChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
{
    // The first matching child in document order wins.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;

    return nullptr;
}
} // namespace Work::MidiCommands::AssociationsXml
