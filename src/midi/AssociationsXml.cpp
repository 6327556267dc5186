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
                list.invalid.add (IsValidUtf8 (start, (size_t) (p - start))
                                      ? juce::String::fromUTF8 (start, (int) (p - start)).substring (0, 16)
                                      : juce::String ("?"));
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

bool IsValidUtf8 (const void* data, size_t size) noexcept
{
    const auto* p = static_cast<const uint8_t*> (data);

    for (size_t i = 0; i < size;)
    {
        const uint32_t lead = p[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        const size_t extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;

        if (extra == 0 || size - i <= extra)
            return false;

        uint32_t code = lead & (0x3Fu >> extra);

        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;

            code = (code << 6) | (p[i + k] & 0x3Fu);
        }

        static constexpr uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;

        i += extra + 1;
    }

    return true;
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

        if (digits == 0 || digits > 8 || *p != ';' || code == 0 || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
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
    // Only the raw bytes are looked at until they are known to be well-formed UTF-8:
    // the framework's string operations overrun their buffers on malformed text.
    const char* raw = text.toRawUTF8();
    const size_t size = std::strlen (raw);

    if (size > (size_t) maxDocumentBytes || !IsValidUtf8 (raw, size) || !ReferencesAreComplete (raw) ||
        text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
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

    auto* bytes = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    if (size >= 3 && std::memcmp (bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    if (!IsValidUtf8 (bytes, size))
        return nullptr;

    auto xml = ParseXmlSafely (juce::String::fromUTF8 (bytes, (int) size));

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
