#include "ui/settings/SettingsFile.h"

#include "core/FileReplacer.h"
#include "core/LinkResolver.h"
#include "core/ScrambledText.h"

#include <cstring>
#include <map>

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
    juce::String unreadable;
    const auto text = ComposeReadable (values, leftOut, unreadable);

    savedUnconfirmed = false;
    saveProblem = unreadable.isNotEmpty() ? unreadableSaveText.ToString() + unreadable : Write (text);
    const auto outcome = saveProblem.isEmpty() ? Told::nothing : savedUnconfirmed ? Told::unconfirmed : Told::failure;

    // Told once for each kind of outcome in a row; only what reached a listener
    // counts as told (a save before it exists, as the first start's, does not).
    if (outcome != told)
    {
        told = Told::nothing;

        if (outcome != Told::nothing && onSaveFailed)
        {
            onSaveFailed (saveProblem);
            told = outcome;
        }
    }

    // The file holds the settings unless the save failed: then the change waits.
    if (outcome == Told::failure)
        return false;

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

juce::String SettingsFile::ComposeReadable (juce::StringPairArray& values, std::vector<LeftOut>& leftOut,
                                            juce::String& unreadable) const
{
    if (auto text = Compose (values); ReadBackProblem (text).isEmpty())
        return text;

    // Each value alone, against the reader's rule, and the size of the whole counted
    // as the values are kept: every value is read about once, so the save costs about
    // what a plain save costs. The values saved before go first, so that a new value
    // is what is left out when the file would be too big with all of them.
    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();
    std::map<juce::String, juce::String> saved;

    for (int i = 0; i < lastSaved.size(); ++i)
        saved.emplace (lastSaved.getAllKeys()[i], lastSaved.getAllValues()[i]);

    const auto frame = FrameSize();
    auto size = frame;
    const auto tryToKeep = [&] (const juce::String& key, const juce::String& value)
    {
        auto checked = CheckAlone (key, value);

        if (checked.problem.isEmpty() && size + checked.size - frame > (size_t) SafeXml::maxBytes)
            checked = { SafeXml::Describe (SafeXml::Problem::tooBig), LeftOut::tooBig, 0 };

        if (checked.problem.isEmpty())
            size += checked.size - frame;

        return checked;
    };

    for (const bool savedValues : { true, false })
    {
        for (int i = 0; i < values.size(); ++i)
        {
            const auto before = saved.find (keys[i]);
            const bool savedBefore = before != saved.end();

            if ((savedBefore && before->second == texts[i]) != savedValues)
                continue;

            const auto checked = tryToKeep (keys[i], texts[i]);

            if (checked.problem.isEmpty())
                continue;

            const bool lastSavedKept =
                !savedValues && savedBefore && tryToKeep (keys[i], before->second).problem.isEmpty();
            leftOut.push_back (
                { keys[i], texts[i], unreadableSaveText.ToString() + checked.problem, lastSavedKept, checked.cause });
        }
    }

    // In the order of the set, as every other save writes them.
    for (const auto& value : leftOut)
    {
        if (value.lastSavedKept)
            values.set (value.key, saved[value.key]);
        else
            values.remove (juce::StringRef (value.key));
    }

    // The document is checked whole all the same: nothing the reader would refuse is
    // ever written.
    auto text = Compose (values);
    unreadable = ReadBackProblem (text);
    return text;
}

SettingsFile::Checked SettingsFile::CheckAlone (const juce::String& key, const juce::String& value) const
{
    juce::StringPairArray alone (false);
    alone.set (key, value);
    const auto text = Compose (alone);
    const auto read = SafeXml::ReadText (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto problem = ProblemWith (read, xmlKeys);
    const auto size = text.getNumBytesAsUTF8();

    if (problem.isEmpty())
        return { {}, LeftOut::tooBig, size };

    // Plain text that the file cannot hold: characters that XML has no way to write
    // (what a name with bytes that are not UTF-8 becomes).
    const bool asText = !xmlKeys.contains (key) || SafeXml::Parse (value) == nullptr;
    const bool characters =
        asText && (read.problem == SafeXml::Problem::notUtf8 || read.problem == SafeXml::Problem::notXml);

    return { problem,
             read.problem == SafeXml::Problem::tooBig ? LeftOut::tooBig
             : characters                             ? LeftOut::characters
                                                      : LeftOut::unsafe,
             size };
}

size_t SettingsFile::FrameSize() const
{
    // What a document holds besides its values: the values' own text adds up.
    const auto sizeOf = [this] (std::initializer_list<const char*> keys)
    {
        juce::StringPairArray values (false);

        for (auto* key : keys)
            values.set (key, key);

        return Compose (values).getNumBytesAsUTF8();
    };

    return sizeOf ({ "a" }) + sizeOf ({ "b" }) - sizeOf ({ "a", "b" });
}

juce::String SettingsFile::ReadBackProblem (const juce::String& text) const
{
    return ProblemWith (SafeXml::ReadText (text.toRawUTF8(), text.getNumBytesAsUTF8()), xmlKeys);
}

void SettingsFile::TellLeftOut (const std::vector<LeftOut>& leftOut)
{
    // Only what this save left out stays told: a setting saved with a good value is
    // told again when a value that cannot be kept comes back.
    std::vector<LeftOut> untold;
    juce::StringPairArray stillTold (false);

    for (const auto& value : leftOut)
    {
        const bool toldBefore = toldLeftOut.containsKey (value.key) && toldLeftOut[value.key] == value.value;

        if (!toldBefore && onValuesLeftOut)
            untold.push_back (value);

        if (toldBefore || onValuesLeftOut)
            stillTold.set (value.key, value.value);
    }

    toldLeftOut = stillTold;

    if (!untold.empty())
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
