#pragma once

#include "midi/MidiKey.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    Reading and writing the texts in which key lists and associations are kept: the
    settings values and the associations file. Everything read from outside goes
    through the hardened reader: a size cap, no DOCTYPE or ENTITY declarations (the
    framework's parser would read external files named in them, and nested entities
    keep it busy without end), no processing instructions after the XML declaration
    (one followed by text loops the parser for ever), no unfinished entity or
    character references (the parser reads past the end of the text after one), only
    strictly well-formed UTF-8 (the framework's strings overrun their buffers on
    malformed text), and parsing from a string only.
*/
namespace Work::MidiCommands::AssociationsXml
{
constexpr int maxDocumentBytes = 1 << 20;
constexpr int maxKeysPerList = 128;
constexpr int maxReportedEntries = 10;

/** A key list as read: the valid keys in first-occurrence order without repeats, the
    first few entries that are not keys, and how many further entries were dropped
    (invalid ones beyond those reported, and keys beyond the cap). */
struct KeyList
{
    juce::Array<MidiKey> keys;
    juce::StringArray invalid;
    int skipped = 0;
};

/** Splits at single spaces (empty tokens are skipped). A key is a plain decimal number
    that IsValidKey accepts; anything else is invalid. */
KeyList ParseKeyList (const juce::String& text, int maxKeys = maxKeysPerList);

/** Decimal keys separated by one space. */
juce::String KeysToText (const juce::Array<int>& keys);

/** Strictly well-formed UTF-8 without NUL bytes (no overlong forms, surrogates or code
    points above U+10FFFF). The framework's strings are only safe on such text. */
bool IsValidUtf8 (const void* data, size_t size) noexcept;

/** Null for text over the size cap, with a DOCTYPE or ENTITY declaration, a processing
    instruction after the XML declaration or an unfinished reference, or not XML. */
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text);

enum class ReadStatus
{
    ok,
    missing,   ///< not there, or not a regular file
    unreadable ///< too big, unsafe, or not an XML document
};

std::unique_ptr<juce::XmlElement> ReadXmlFileSafely (const juce::File& file, ReadStatus& status);

/** The value attribute's name and the exact-tag child operations of the string tools;
    nothing is read or written when the core services have no string tools. */
juce::String ValueAttributeName();
juce::String GetChildValue (const juce::XmlElement& parent, const juce::String& tagName);
void SetChildValue (juce::XmlElement& parent, const juce::String& tagName, const juce::String& value);
void RemoveChildElement (juce::XmlElement& parent, const juce::String& tagName);

/** The first child whose tag equals tagName ignoring case; null when there is none. */
const juce::XmlElement* FindChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName);
} // namespace Work::MidiCommands::AssociationsXml
