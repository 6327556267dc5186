#include "midi/AssociationsXml.h"

#include "core/StringTools.h"

#include <sys/stat.h>

#include <cstring>
#include <unordered_set>

namespace Work::MidiCommands::AssociationsXml
{
namespace
{
/** The value of a token of 1 to 8 decimal digits; -1 for anything else. */
int64_t PlainDecimal (const char* start, const char* end) noexcept
{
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
            if (list.invalid.size() < maxReportedEntries)
                list.invalid.add (juce::String::fromUTF8 (start, (int) (p - start)).substring (0, 16));
            else
                ++list.skipped;
        }
        else if (seen.insert ((MidiKey) value).second)
        {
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

    for (auto key : keys)
    {
        if (text.isNotEmpty())
            text << ' ';

        text << key;
    }

    return text;
}

namespace
{
bool IsDigit (char c, bool hex) noexcept
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

/** Whether every '&' starts one of the five predefined entities or a complete character
    reference of a valid code point. The framework's parser steps past the end of the
    text after an unfinished one ("<a>&#x"). */
bool ReferencesAreComplete (const char* p) noexcept
{
    static const char* const named[] = { "amp;", "quot;", "apos;", "lt;", "gt;" };

    while ((p = std::strchr (p, '&')) != nullptr)
    {
        ++p;

        if (*p != '#')
        {
            bool known = false;

            for (auto* name : named)
                known = known || std::strncmp (p, name, std::strlen (name)) == 0;

            if (!known)
                return false;

            continue;
        }

        const bool hex = p[1] == 'x' || p[1] == 'X';
        p += hex ? 2 : 1;
        int64_t code = 0;
        int digits = 0;

        for (; IsDigit (*p, hex) && digits <= 8; ++p, ++digits)
            code = code * (hex ? 16 : 10) + (*p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10);

        if (digits == 0 || digits > 8 || *p != ';' || code == 0 || code > 0x10FFFF)
            return false;
    }

    return true;
}

/** Whether the framework's parser can be given this text. Besides declarations (see
    the header) and unfinished references, processing instructions are refused
    everywhere but in the leading XML declaration: one followed by text inside an
    element sends the parser into an endless loop ("<a><?pi?>x"). */
bool IsSafeToParse (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxDocumentBytes || text.containsIgnoreCase ("<!DOCTYPE") ||
        text.containsIgnoreCase ("<!ENTITY") || !ReferencesAreComplete (text.toRawUTF8()))
        return false;

    auto rest = text.trimStart();

    if (rest.startsWith ("<?xml"))
    {
        const int end = rest.indexOf ("?>");

        if (end < 0)
            return false;

        rest = rest.substring (end + 2);
    }

    return !rest.contains ("<?");
}
} // namespace

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text)
{
    return IsSafeToParse (text) ? juce::parseXML (text) : nullptr;
}

std::unique_ptr<juce::XmlElement> ReadXmlFileSafely (const juce::File& file, ReadStatus& status)
{
    struct stat info
    {
    };

    // Only regular files: a FIFO or a device would block the message thread.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
    {
        status = ReadStatus::missing;
        return nullptr;
    }

    status = ReadStatus::unreadable;

    if (info.st_size > maxDocumentBytes)
        return nullptr;

    juce::FileInputStream stream (file);

    if (!stream.openedOk())
        return nullptr;

    juce::MemoryBlock data;

    if (stream.readIntoMemoryBlock (data, maxDocumentBytes + 1) > (size_t) maxDocumentBytes)
        return nullptr;

    auto xml = ParseXmlSafely (juce::String::createStringFromData (data.getData(), (int) data.getSize()));

    if (xml != nullptr)
        status = ReadStatus::ok;

    return xml;
}

juce::String ValueAttributeName()
{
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
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;

    return nullptr;
}
} // namespace Work::MidiCommands::AssociationsXml
