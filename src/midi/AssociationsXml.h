#pragma once

#include "midi/MidiKey.h"

#include <juce_core/juce_core.h>

/**
    Reading and writing the texts in which key lists and associations are kept: the
    settings values and the associations file. Every XML text and file read from
    outside goes through the hardened reader (SafeXml).
*/
namespace Work::MidiCommands::AssociationsXml
{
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

/** The value attribute's name and the exact-tag child operations of the string tools;
    nothing is read or written when the core services have no string tools. */
juce::String ValueAttributeName();
juce::String GetChildValue (const juce::XmlElement& parent, const juce::String& tagName);
void SetChildValue (juce::XmlElement& parent, const juce::String& tagName, const juce::String& value);
void RemoveChildElement (juce::XmlElement& parent, const juce::String& tagName);

/** The first child whose tag equals tagName ignoring case; null when there is none. */
const juce::XmlElement* FindChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName);
} // namespace Work::MidiCommands::AssociationsXml
