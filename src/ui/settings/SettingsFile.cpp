#include "ui/settings/SettingsFile.h"

#include "core/FileReplacer.h"
#include "core/SafeXml.h"
#include "core/ScrambledText.h"

#include <cstring>

namespace Work
{
namespace
{
// The layout of the framework's properties files, so that files of earlier versions read.
constexpr auto rootTagText = ScrambleText<16> ("PROPERTIES");
constexpr auto valueTagText = ScrambleText<8> ("VALUE");
constexpr auto nameAttributeText = ScrambleText<8> ("name");
constexpr auto valueAttributeText = ScrambleText<8> ("val");
} // namespace

SettingsFile::SettingsFile (const juce::File& fileToWrite, bool savingAllowedToUse, int milliseconds,
                            const juce::StringArray& xmlKeysToUse) :
    file (fileToWrite),
    savingAllowed (savingAllowedToUse), millisecondsBeforeSaving (milliseconds), xmlKeys (xmlKeysToUse)
{
}

SettingsFile::~SettingsFile() { SaveIfNeeded(); }

juce::String SettingsFile::RootTag() { return rootTagText.ToString(); }

void SettingsFile::Load (const juce::XmlElement* document)
{
    if (document == nullptr)
        return;

    const auto nameAttribute = nameAttributeText.ToString();

    for (auto* e : document->getChildWithTagNameIterator (valueTagText.ToString()))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        auto* child = e->getFirstChildElement();
        getAllProperties().set (
            name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                   : e->getStringAttribute (valueAttributeText.ToString()));
    }

    needsSaving = false;
}

bool SettingsFile::ValuesAreSafe (const juce::XmlElement& document, const juce::StringArray& xmlKeys)
{
    const auto valueAttribute = valueAttributeText.ToString();
    const auto nameAttribute = nameAttributeText.ToString();

    for (auto* e : document.getChildWithTagNameIterator (valueTagText.ToString()))
    {
        if (!xmlKeys.contains (e->getStringAttribute (nameAttribute)))
            continue;

        // Text without markup is never taken for a document by the parser.
        const auto value = e->getStringAttribute (valueAttribute);
        const char* raw = value.toRawUTF8();

        if (value.containsChar ('<') && SafeXml::CheckText (raw, std::strlen (raw)) != SafeXml::Problem::none)
            return false;
    }

    return true;
}

bool SettingsFile::Save()
{
    stopTimer();

    if (!savingAllowed)
        return false;

    juce::XmlElement document (rootTagText.ToString());
    const auto& properties = getAllProperties();

    for (int i = 0; i < properties.size(); ++i)
    {
        const auto& key = properties.getAllKeys()[i];
        auto* e = document.createNewChildElement (valueTagText.ToString());
        e->setAttribute (nameAttributeText.ToString(), key);

        if (auto child = xmlKeys.contains (key) ? SafeXml::Parse (properties.getAllValues()[i]) : nullptr)
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttributeText.ToString(), properties.getAllValues()[i]);
    }

    const auto text = document.toString();
    const auto error = FileReplacer::Replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (error != 0)
    {
        const bool lastOneWorked = saveProblem.isEmpty();
        saveProblem = juce::String (std::strerror (error)) + ".";

        if (lastOneWorked && onSaveFailed)
            onSaveFailed (saveProblem);

        return false;
    }

    saveProblem.clear();
    needsSaving = false;
    return true;
}

bool SettingsFile::SaveIfNeeded() { return !needsSaving || Save(); }

void SettingsFile::propertyChanged()
{
    needsSaving = true;

    if (savingAllowed && millisecondsBeforeSaving > 0)
        startTimer (millisecondsBeforeSaving);
}

void SettingsFile::timerCallback() { SaveIfNeeded(); }
} // namespace Work
