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

    lastSaved = getAllProperties();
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

    auto values = getAllProperties();
    std::vector<LeftOut> leftOut;
    const auto text = ComposeReadable (values, leftOut);

    // Told once for each kind of outcome in a row.
    const bool toldAlready = saveProblem.isNotEmpty() && !savedUnconfirmed;
    const bool toldUnconfirmed = saveProblem.isNotEmpty() && savedUnconfirmed;
    savedUnconfirmed = false;
    saveProblem = Write (text);

    if (saveProblem.isNotEmpty())
    {
        if (!(savedUnconfirmed ? toldUnconfirmed : toldAlready) && onSaveFailed)
            onSaveFailed (saveProblem);

        // The file holds the settings: nothing waits for the next save.
        if (!savedUnconfirmed)
            return false;
    }

    lastSaved = values;
    needsSaving = false;
    TellLeftOut (leftOut);
    return true;
}

juce::String SettingsFile::Compose (const juce::StringPairArray& values) const
{
    juce::XmlElement document (rootTagText.ToString());

    for (int i = 0; i < values.size(); ++i)
    {
        const auto& key = values.getAllKeys()[i];
        const auto& value = values.getAllValues()[i];
        auto* e = document.createNewChildElement (valueTagText.ToString());
        e->setAttribute (nameAttributeText.ToString(), key);

        if (auto child = xmlKeys.contains (key) ? SafeXml::Parse (value) : nullptr)
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttributeText.ToString(), value);
    }

    return document.toString();
}

juce::String SettingsFile::ComposeReadable (juce::StringPairArray& values, std::vector<LeftOut>& leftOut) const
{
    if (auto text = Compose (values); ReadBackProblem (text).isEmpty())
        return text;

    // One value at a time, each kept only when the file still reads back with it. The
    // values saved before go first, so that a new value is what is left out when the
    // file would be too big with all of them.
    juce::StringPairArray kept (false);
    juce::String problem;
    const auto isSavedValue = [this, &values] (int i)
    {
        const auto& key = values.getAllKeys()[i];
        return lastSaved.containsKey (key) && lastSaved[key] == values.getAllValues()[i];
    };

    for (const bool savedValues : { true, false })
    {
        for (int i = 0; i < values.size(); ++i)
        {
            const auto& key = values.getAllKeys()[i];
            const auto& value = values.getAllValues()[i];

            if (isSavedValue (i) != savedValues || TryToKeep (kept, key, value, problem))
                continue;

            juce::String ignored;
            const bool lastSavedKept =
                !savedValues && lastSaved.containsKey (key) && TryToKeep (kept, key, lastSaved[key], ignored);
            leftOut.push_back ({ key, value, unreadableSaveText.ToString() + problem, lastSavedKept });
        }
    }

    // In the order of the set, as every other save writes them.
    juce::StringPairArray ordered (false);

    for (const auto& key : values.getAllKeys())
        if (kept.containsKey (key))
            ordered.set (key, kept[key]);

    values = ordered;
    return Compose (values);
}

bool SettingsFile::TryToKeep (juce::StringPairArray& kept, const juce::String& key, const juce::String& value,
                              juce::String& problem) const
{
    kept.set (key, value);
    problem = ReadBackProblem (Compose (kept));

    if (problem.isEmpty())
        return true;

    kept.remove (juce::StringRef (key));
    return false;
}

juce::String SettingsFile::ReadBackProblem (const juce::String& text) const
{
    return ProblemWith (SafeXml::ReadText (text.toRawUTF8(), text.getNumBytesAsUTF8()), xmlKeys);
}

void SettingsFile::TellLeftOut (const std::vector<LeftOut>& leftOut)
{
    std::vector<LeftOut> untold;

    for (const auto& value : leftOut)
        if (!toldLeftOut.containsKey (value.key) || toldLeftOut[value.key] != value.value)
            untold.push_back (value);

    if (untold.empty() || !onValuesLeftOut)
        return;

    for (const auto& value : untold)
        toldLeftOut.set (value.key, value.value);

    onValuesLeftOut (untold);
}

juce::String SettingsFile::Write (const juce::String& text)
{
    // The text reads back by the reader's own rule (ComposeReadable).
    const auto* raw = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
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
