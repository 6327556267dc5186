#include "ui/settings/SettingsFile.h"

#include "core/FileReplacer.h"
#include "core/LinkResolver.h"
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
constexpr auto notSettingsText = ScrambleText<64> ("It is not a Tornavel settings file.");
constexpr auto unsafeValueText = ScrambleText<64> ("It holds a value that cannot be read safely.");
constexpr auto unreadableSaveText = ScrambleText<64> ("Not written, since it could not be read back. ");

/** Whether every value of a settings document stored under one of xmlKeys can later
    be handed to the framework's parser. */
bool ValuesAreSafe (const juce::XmlElement& document, const juce::StringArray& xmlKeys)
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
} // namespace

SettingsFile::SettingsFile (const juce::String& nameToUse, bool savingAllowedToUse, int milliseconds,
                            const juce::StringArray& xmlKeysToUse) :
    name (nameToUse),
    file (LinkResolver::Resolve (nameToUse).file), savingAllowed (savingAllowedToUse),
    millisecondsBeforeSaving (milliseconds), xmlKeys (xmlKeysToUse)
{
}

SettingsFile::~SettingsFile() { SaveIfNeeded(); }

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

juce::String SettingsFile::ProblemWith (const SafeXml::ReadResult& read, const juce::StringArray& xmlKeys)
{
    if (read.problem == SafeXml::Problem::missing)
        return {};

    if (read.xml == nullptr)
        return read.Describe();

    if (read.xml->getTagName() != rootTagText.ToString())
        return notSettingsText.ToString();

    if (!ValuesAreSafe (*read.xml, xmlKeys))
        return unsafeValueText.ToString();

    return {};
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

    // Told once for each kind of outcome in a row.
    const bool toldAlready = saveProblem.isNotEmpty() && !savedUnconfirmed;
    const bool toldUnconfirmed = saveProblem.isNotEmpty() && savedUnconfirmed;
    savedUnconfirmed = false;
    saveProblem = Write (document.toString());

    if (saveProblem.isNotEmpty())
    {
        if (!(savedUnconfirmed ? toldUnconfirmed : toldAlready) && onSaveFailed)
            onSaveFailed (saveProblem);

        // The file holds the settings: nothing waits for the next save.
        if (!savedUnconfirmed)
            return false;
    }

    needsSaving = false;
    return true;
}

juce::String SettingsFile::Write (const juce::String& text)
{
    // By the reader's own rule: what it would refuse stays unwritten.
    const auto* raw = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    if (const auto problem = ProblemWith (SafeXml::ReadText (raw, size), xmlKeys); problem.isNotEmpty())
        return unreadableSaveText.ToString() + problem;

    const auto resolved = LinkResolver::Resolve (name);
    const auto outcome = resolved.error != 0 ? FileReplacer::Outcome { resolved.error }
                                             : FileReplacer::Replace (resolved.file, raw, size);

    if (resolved.error == 0)
        file = resolved.file;

    savedUnconfirmed = outcome.replaced && outcome.error != 0;
    return outcome.error != 0 ? juce::String (std::strerror (outcome.error)) + "." : juce::String();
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
