/*
 * Reads and writes the MIDI bindings as an XML file, and keeps the ignore list in the settings.
 * Export writes each listener's key text under its serialization name and remembers the path it
 * wrote. Import checks the root tag, clears every binding of every kind, then assigns the file's
 * keys through the TryAssign methods, collecting one error entry per failed key. Table changes
 * happen under a ScopedMidiInputDisabler, so MIDI dispatch is detached meanwhile. The remembered
 * path is read back by GetStartLocation to seed the file dialogs.
 */
#include "core/SafeXml.h"
#include "core/SystemText.h"
#include "dialogs/Dialogs.h"
#include "midi/AssociationsXml.h"
#include "midi/MidiGuiManager.h"
#include "midi/MidiTexts.h"

#include <cstdlib>

namespace Work::MidiCommands
{
namespace
{
// One entry of the import error report: display name, separator, error and end text, so entries
// can simply be appended one after another.
juce::String ErrorEntry (const juce::String& name, const juce::String& error)
{
    return name + Texts::ErrorNameSeparator() + error + Texts::ErrorEnd();
}
} // namespace

juce::File MidiGuiManager::GetStartLocation() const
{
    // A missing settings object is treated like an empty stored path.
    const auto last = settings != nullptr ? settings->getValue (Texts::LastFileKey()) : juce::String();

    // A stored value that is empty or not absolute falls through to the home folder.
    if (last.isNotEmpty() && juce::File::isAbsolutePath (last))
        return juce::File (last);

    // The home folder as the system gives it, when it is a name of valid text; the
    // framework's own lookup would make text of any bytes.
    const auto home = SystemText::ToText (std::getenv ("HOME")).value_or (juce::String());
    // When HOME is unset, is not valid text or is not absolute, the dialogs start at the file
    // system root.
    return juce::File (juce::File::isAbsolutePath (home) ? home : "/");
}

juce::File MidiGuiManager::WithAssociationsExtension (const juce::File& chosen)
{
    // A name already ending in the extension is kept, so the extension is never doubled; a name
    // with another extension keeps it and gets this one appended after it.
    if (chosen.getFileExtension() == Texts::FileExtension())
        return chosen;

    return juce::File (chosen.getFullPathName() + Texts::FileExtension());
}

//==============================================================================
bool MidiGuiManager::ExportAssociationsToFile (const juce::File& file)
{
    juce::XmlElement root (Texts::FileRootTag());

    // Listeners with no keys are left out, so the file holds children only for bound listeners.
    const auto addChild = [&root] (const MidiGuiListener* listener, const juce::String& keys)
    {
        if (keys.isNotEmpty())
            AssociationsXml::SetChildValue (root, listener->GetSerializationName(), keys);
    };

    for (auto* l : commands.listeners)
        addChild (l, CommandKeysToString (l));
    for (auto* l : controlChanges.listeners)
        addChild (l, ControlChangeKeysToString (l));
    for (auto* l : toggles.listeners)
        addChild (l, ToggleKeysToString (l));

    // On a failed write the last-file setting stays as it was and false is returned.
    if (!root.writeTo (file, juce::XmlElement::TextFormat {}))
        return false;

    if (settings != nullptr)
        settings->setValue (Texts::LastFileKey(), file.getFullPathName());

    return true;
}

void MidiGuiManager::ExportAssociations()
{
    ScopedMidiInputDisabler scope (GetCallbackManager());
    auto* dialogs = Dialogs::GetInstance();
    juce::File chosen;

    // A missing dialog service or a cancelled dialog ends the export without writing anything.
    if (dialogs == nullptr ||
        !dialogs->ChooseFileToSave (Texts::ExportTitle(), GetStartLocation(), Texts::FileWildcard(), chosen))
        return;

    // The dialog warned about the chosen name; the file written may be another one.
    const auto file = WithAssociationsExtension (chosen);

    // The dialog only checked the chosen name, so the overwrite question is asked again when the
    // extension changed the name and that file exists; any answer but yes cancels.
    if (file != chosen && file.exists() && Dialogs::Ask (Texts::OverwriteQuestion()) != Dialogs::yes)
        return;

    // The message names the file actually attempted, which may differ from the one chosen.
    if (!ExportAssociationsToFile (file))
        Dialogs::Message (Texts::ExportFailure() + file.getFullPathName() + Texts::ExportFailureEnd());
}

//==============================================================================
template <typename Listener>
juce::String MidiGuiManager::ImportKeys (const juce::XmlElement& root, Bindings<Listener>& table,
                                         juce::String (MidiGuiManager::*assign) (int, Listener*))
{
    juce::String errors;

    // Only registered listeners are looked up, by a name match that ignores case; children of the
    // file that match no listener are never read.
    for (int i = 0; i < table.listeners.size(); ++i)
    {
        auto* listener = table.listeners[i];
        const auto* child = AssociationsXml::FindChildIgnoringCase (root, listener->GetSerializationName());

        if (child == nullptr)
            continue;

        const auto list =
            AssociationsXml::ParseKeyList (child->getStringAttribute (AssociationsXml::ValueAttributeName()));
        const auto& name = listener->GetDisplayName();

        for (auto key : list.keys)
        {
            // Each key goes through the given TryAssign method, the same path learning uses; a
            // non-empty result becomes one error entry.
            const auto error = (this->*assign) ((int) key, listener);

            if (error.isNotEmpty())
                errors << ErrorEntry (name, error);
        }

        for (const auto& token : list.invalid)
            errors << ErrorEntry (name, Texts::InvalidKey() + token);

        // skipped counts keys the parser did not take; one entry reports how many.
        if (list.skipped > 0)
            errors << ErrorEntry (name, Texts::TooManyKeys() + juce::String (list.skipped));
    }

    return errors;
}

MidiGuiManager::ImportResult MidiGuiManager::ImportAssociationsFromFile (const juce::File& file)
{
    ScopedMidiInputDisabler scope (GetCallbackManager());

    const auto read = SafeXml::ReadFile (file);

    // An unreadable or malformed file is refused with the reader's description before any binding
    // is touched.
    if (read.xml == nullptr)
        return { ImportResult::refused, read.Describe() };

    const auto& root = read.xml;

    if (root->getTagName() != Texts::FileRootTag())
        return { ImportResult::wrongFile, {} };

    // The path is remembered as soon as the file is known to be an associations file, even if some
    // of its keys then fail.
    if (settings != nullptr)
        settings->setValue (Texts::LastFileKey(), file.getFullPathName());

    // Each RemoveAll and assignment below would save; the batch collects them into one store when
    // it goes out of scope.
    ScopedSaveBatch batch (*this);

    // Every old binding goes first, so a key that moved between listeners in the file
    // does not conflict with a binding that is about to be cleared anyway.
    for (auto* l : commands.listeners)
        RemoveAllCommandAssociations (l, true);
    for (auto* l : toggles.listeners)
        RemoveAllToggleAssociations (l, true);
    for (auto* l : controlChanges.listeners)
        RemoveAllControlChangeAssociations (l, true);

    juce::String errors;
    // Kinds are assigned in the order they were cleared, and the error report keeps that order.
    errors << ImportKeys (*root, commands, &MidiGuiManager::TryAssignCommandKey);
    errors << ImportKeys (*root, toggles, &MidiGuiManager::TryAssignToggleKey);
    errors << ImportKeys (*root, controlChanges, &MidiGuiManager::TryAssignControlChangeKey);

    return { ImportResult::imported, errors };
}

void MidiGuiManager::ImportAssociations()
{
    ScopedMidiInputDisabler scope (GetCallbackManager());
    auto* dialogs = Dialogs::GetInstance();
    juce::File chosen;

    // The import warning must be answered yes before the file dialog opens.
    if (dialogs == nullptr || dialogs->AskYesNoCancel (Texts::ImportWarning()) != Dialogs::yes ||
        !dialogs->ChooseFileToOpen (Texts::ImportTitle(), GetStartLocation(), Texts::FileWildcard(), chosen))
        return;

    // The disabler inside this call only deepens the hold; dispatch is attached again when this
    // scope ends.
    const auto result = ImportAssociationsFromFile (chosen);

    if (result.outcome == ImportResult::refused)
        Dialogs::Message (Texts::ImportRefused(), chosen.getFullPathName() + "\n" + result.errors);
    else if (result.outcome == ImportResult::wrongFile)
        Dialogs::Message (Texts::WrongFile());
    else if (result.errors.isNotEmpty())
        Dialogs::Message (result.errors);
}

//==============================================================================
void MidiGuiManager::SetIgnoreList (const juce::Array<int>& keys)
{
    {
        // The inner block ends the hold before the settings write, so dispatch is attached again
        // as soon as the list is replaced.
        ScopedMidiInputDisabler scope (GetCallbackManager());
        ignoreList = keys;
    }

    if (settings != nullptr)
        settings->setValue (Texts::IgnoreListKey(), AssociationsXml::KeysToText (keys));
}

void MidiGuiManager::LoadIgnoreList()
{
    ScopedMidiInputDisabler scope (GetCallbackManager());
    // ReadIgnoreList takes no hold of its own, so this public entry provides it.
    ReadIgnoreList();
}

void MidiGuiManager::ReadIgnoreList()
{
    // Cleared first, so the list ends empty when there are no settings.
    ignoreList.clearQuick();

    if (settings == nullptr)
        return;

    // Only the parsed valid keys are kept; invalid tokens in the stored text are dropped without a
    // report.
    for (auto key : AssociationsXml::ParseKeyList (settings->getValue (Texts::IgnoreListKey()), 1024).keys)
        ignoreList.add ((int) key);
}
} // namespace Work::MidiCommands
