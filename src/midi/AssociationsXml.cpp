#include "midi/AssociationsXml.h"

#include "core/StringTools.h"

#include <sys/stat.h>

#include <unordered_set>

namespace Work::MidiCommands::AssociationsXml
{
namespace
{
/** The value of a token of 1 to 8 decimal digits; -1 for anything else. */
int64_t PlainDecimal (const juce::String& token)
{
    if (token.isEmpty () || token.length () > 8 || !token.containsOnly ("0123456789"))
        return -1;

    return token.getLargeIntValue ();
}
} // namespace

KeyList ParseKeyList (const juce::String& text, int maxKeys)
{
    KeyList list;
    std::unordered_set<MidiKey> seen;

    for (int start = 0; start < text.length ();)
    {
        int end = text.indexOfChar (start, ' ');

        if (end < 0)
            end = text.length ();

        const auto token = text.substring (start, end);
        start = end + 1;

        if (token.isEmpty ())
            continue;

        const auto value = PlainDecimal (token);

        if (!IsValidKey (value))
        {
            if (list.invalid.size () < maxReportedEntries)
                list.invalid.add (token.substring (0, 16));
            else
                ++list.skipped;
        }
        else if (seen.insert ((MidiKey) value).second)
        {
            if (list.keys.size () < maxKeys)
                list.keys.add ((MidiKey) value);
            else
                ++list.skipped;
        }
    }

    return list;
}

juce::String KeysToText (const juce::Array<int>& keys)
{
    juce::String text;

    for (auto key : keys)
    {
        if (text.isNotEmpty ())
            text << ' ';

        text << key;
    }

    return text;
}

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text)
{
    if (text.getNumBytesAsUTF8 () > (size_t) maxDocumentBytes || text.containsIgnoreCase ("<!DOCTYPE") ||
        text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> ReadXmlFileSafely (const juce::File& file, ReadStatus& status)
{
    struct stat info
    {
    };

    // Only regular files: a FIFO or a device would block the message thread.
    if (::stat (file.getFullPathName ().toRawUTF8 (), &info) != 0 || !S_ISREG (info.st_mode))
    {
        status = ReadStatus::missing;
        return nullptr;
    }

    status = ReadStatus::unreadable;

    if (info.st_size > maxDocumentBytes)
        return nullptr;

    juce::FileInputStream stream (file);

    if (!stream.openedOk ())
        return nullptr;

    juce::MemoryBlock data;

    if (stream.readIntoMemoryBlock (data, maxDocumentBytes + 1) > (size_t) maxDocumentBytes)
        return nullptr;

    auto xml = ParseXmlSafely (juce::String::createStringFromData (data.getData (), (int) data.getSize ()));

    if (xml != nullptr)
        status = ReadStatus::ok;

    return xml;
}

juce::String ValueAttributeName ()
{
    auto* tools = StringTools::Instance ();
    return tools != nullptr ? tools->GetValueAttributeName () : juce::String ();
}

juce::String GetChildValue (const juce::XmlElement& parent, const juce::String& tagName)
{
    auto* tools = StringTools::Instance ();
    return tools != nullptr ? tools->GetChildValue (parent, tagName) : juce::String ();
}

void SetChildValue (juce::XmlElement& parent, const juce::String& tagName, const juce::String& value)
{
    if (auto* tools = StringTools::Instance ())
        tools->SetChildValue (parent, tagName, value);
}

void RemoveChildElement (juce::XmlElement& parent, const juce::String& tagName)
{
    if (auto* tools = StringTools::Instance ())
        tools->RemoveChildElement (parent, tagName);
}

const juce::XmlElement* FindChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child : parent.getChildIterator ())
        if (child->getTagName ().equalsIgnoreCase (tagName))
            return child;

    return nullptr;
}
} // namespace Work::MidiCommands::AssociationsXml
