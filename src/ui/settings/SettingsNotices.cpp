/*
 * Builds the texts that the user sees about the settings file: the warning when it cannot be
 * written, the message for an unreadable file at start, and the title, alert text and one-line
 * terminal form for failed, unconfirmed or partial saves. Every fixed sentence is a ScrambleText
 * constant that is turned into a string only where it is used. GetSettingName maps a settings key
 * to the label the user knows. DescribeLeftOut uses it to give one entry per left-out value. The
 * alert forms put the file's path on a line of its own, while the line forms join everything into
 * one sentence.
 */
#include "ui/settings/SettingsNotices.h"

#include "core/ScrambledText.h"
#include "dialogs/Dialogs.h"
#include "engine/audio/AudioDevice.h"
#include "midi/MidiTexts.h"
#include "ui/settings/MainSettings.h"
#include "ui/window/MainAppWindow.h"

namespace Work
{
namespace
{
constexpr auto noWriteAccessTitle = ScrambleText<64> ("The settings file cannot be written");
constexpr auto keptMessage = ScrambleText<96> ("Tornavel starts with default settings.\nThe file is kept as:");
constexpr auto notReadMessage = ScrambleText<96> ("Tornavel ends and leaves the file as it is:");
constexpr auto saveFailedTitle = ScrambleText<48> ("The settings cannot be saved");
constexpr auto saveFailedAtQuitTitle = ScrambleText<48> ("The settings could not be saved");
constexpr auto saveRetriedText = ScrambleText<128> (
    "Tornavel tries again at the next change and when it quits. Until then the file keeps its last saved settings:");
constexpr auto changesLostText =
    ScrambleText<96> ("The changes since the last save are lost. The file keeps its last saved settings:");
constexpr auto saveFailedLineStart = ScrambleText<48> ("Tornavel could not save its settings to ");
constexpr auto changesLostLineEnd = ScrambleText<48> (" The changes since the last save are lost.");
constexpr auto unconfirmedTitle = ScrambleText<48> ("The settings were saved but not confirmed");
constexpr auto unconfirmedText = ScrambleText<128> (
    "The settings were saved, but the system could not confirm that they reached the disk. The file holds them:");
constexpr auto unconfirmedLineStart = ScrambleText<48> ("Tornavel saved its settings to ");
constexpr auto unconfirmedLineMiddle =
    ScrambleText<80> (", but the system could not confirm that they reached the disk: ");
constexpr auto leftOutTitle = ScrambleText<48> ("Not every setting can be saved");
constexpr auto lastSavedKeptText = ScrambleText<64> (" The file keeps the value saved before.");
constexpr auto noneKeptText = ScrambleText<64> (" The file holds no value for it.");
constexpr auto othersSavedText = ScrambleText<48> ("Every other setting is saved in:");
constexpr auto leftOutLineStart = ScrambleText<48> ("Tornavel could not keep every setting in ");
constexpr auto othersSavedLineEnd = ScrambleText<48> (" Every other setting is saved.");
constexpr auto charactersText = ScrambleText<80> ("It holds characters that the settings file cannot keep.");
constexpr auto fileNameCharactersText = ScrambleText<224> (
    "The file's name holds characters that the settings file cannot keep. The import or export itself worked; to "
    "have the file remembered for the next one, rename it and import it again.");
constexpr auto lastFileName = ScrambleText<48> ("The last MIDI bindings file");
constexpr auto ignoreListName = ScrambleText<48> ("The ignored MIDI messages");
constexpr auto associationsName = ScrambleText<48> ("The MIDI bindings");
constexpr auto deviceStateName = ScrambleText<48> ("The audio device setup");
constexpr auto pluginListName = ScrambleText<48> ("The list of known plug-ins");
constexpr auto windowStateName = ScrambleText<48> ("The window's place and size");

// Checks without touching a file that exists: for an existing file, write access to it and to its
// folder, since the save replaces it from a sibling file. Otherwise it makes a real save, which
// creates the file.
bool CanWrite (SettingsFile& userSettings)
{
    const auto file = userSettings.GetFile();

    // An existing file is left as it is: it is saved into a new file in the same
    // folder that then replaces it.
    if (file.existsAsFile())
        return file.hasWriteAccess() && file.getParentDirectory().hasWriteAccess();

    // A new file, in folders made for the user only where they are missing.
    return userSettings.Save();
}

/** Why a value was left out, in words the user can act on: a name that holds
    characters the file cannot keep is not a fault of the document. */
juce::String DescribeCause (const SettingsFile::LeftOut& value)
{
    // Only the characters cause is reworded; tooBig and unsafe keep the sentence the save itself
    // would give.
    if (value.cause != SettingsFile::LeftOut::characters)
        return value.problem;

    // The last-file key holds a file's name, so its text tells the user that the import or export
    // worked and that renaming the file lets it be remembered.
    return value.key == MidiCommands::Texts::LastFileKey() ? fileNameCharactersText.ToString()
                                                           : charactersText.ToString();
}

/** One sentence per value: which setting, why, and what the file keeps of it. */
juce::String DescribeLeftOut (const MainSettings& settings, const std::vector<SettingsFile::LeftOut>& leftOut,
                              const juce::String& separator)
{
    juce::StringArray entries;

    // Each entry reads "name: cause" plus what the file keeps, for example the device state key
    // gives "The audio device setup: " followed by the problem and " The file keeps the value
    // saved before."
    for (const auto& value : leftOut)
        entries.add (GetSettingName (settings, value.key) + ": " + DescribeCause (value) +
                     (value.lastSavedKept ? lastSavedKeptText.ToString() : noneKeptText.ToString()));

    // The alert passes a blank line as separator and the terminal line passes a single space.
    return entries.joinIntoString (separator);
}
} // namespace

bool TestSettingsWriteAccess (SettingsFile* userSettings)
{
    // A null settings file counts as not writable; the warning is then shown with an empty path.
    if (userSettings != nullptr && CanWrite (*userSettings))
        return true;

    Dialogs::Message (noWriteAccessTitle.ToString(),
                      userSettings != nullptr ? userSettings->GetFile().getFullPathName() : juce::String());
    return false;
}

juce::String GetSettingsFileMessage (const MainSettings& settings)
{
    const auto& kept = settings.GetKeptUnreadableFile();
    // A kept file that differs from the default File means the unreadable file was set aside under
    // that path. Otherwise the settings file's own path is named, with the text saying the program
    // ends and leaves it as it is.
    const auto& path = kept != juce::File() ? kept : settings.GetUserSettings()->GetFile();
    const auto lead = kept != juce::File() ? keptMessage.ToString() : notReadMessage.ToString();

    // Short lines, the path on one of its own: the alert narrows its text to the
    // longest line that cannot be broken, and breaks longer ones to match it.
    return settings.GetFileProblem() + "\n\n" + lead + "\n" + path.getFullPathName();
}

juce::String GetSaveFailedTitle (const SettingsFile& userSettings, bool atQuit)
{
    // Unconfirmed is tested before atQuit, so a save that did write the values never gets a
    // "cannot be saved" title, at quit or not.
    if (userSettings.IsSaveUnconfirmed())
        return unconfirmedTitle.ToString();

    return atQuit ? saveFailedAtQuitTitle.ToString() : saveFailedTitle.ToString();
}

juce::String GetSaveFailedMessage (const SettingsFile& userSettings, bool atQuit)
{
    // The order of choice is unconfirmed, then at quit (changes lost), then while running (tried
    // again).
    const auto text = userSettings.IsSaveUnconfirmed() ? unconfirmedText.ToString()
                      : atQuit                         ? changesLostText.ToString()
                                                       : saveRetriedText.ToString();
    return userSettings.GetSaveProblem() + "\n\n" + text + "\n" + userSettings.GetFile().getFullPathName();
}

juce::String GetSaveFailedLine (const SettingsFile& userSettings)
{
    const auto path = userSettings.GetFile().getFullPathName();

    if (userSettings.IsSaveUnconfirmed())
        return unconfirmedLineStart.ToString() + path + unconfirmedLineMiddle.ToString() +
               userSettings.GetSaveProblem();

    // The line form is used only at a quit, so a failure always ends with the changes being lost.
    return saveFailedLineStart.ToString() + path + ": " + userSettings.GetSaveProblem() + changesLostLineEnd.ToString();
}

juce::String GetSettingName (const MainSettings& settings, const juce::String& key)
{
    // Item numbers run from 1 to itemCount, and each number is looked up both as a bool and as a
    // choice item. Whichever is not null and has the key gives its label.
    for (int item = 1; item <= MainSettings::itemCount; ++item)
    {
        if (auto* boolItem = settings.GetBoolItem (item); boolItem != nullptr && boolItem->GetKey() == key)
            return boolItem->GetLabel();

        if (auto* choiceItem = settings.GetChoiceItem (item); choiceItem != nullptr && choiceItem->GetKey() == key)
            return choiceItem->GetLabel();
    }

    // These keys are not menu items, so they get fixed names.
    const std::pair<juce::String, juce::String> names[] = {
        { MidiCommands::Texts::LastFileKey(), lastFileName.ToString() },
        { MidiCommands::Texts::IgnoreListKey(), ignoreListName.ToString() },
        { MidiCommands::Texts::AssociationsKey(), associationsName.ToString() },
        { AudioDevice::GetDeviceStateKey(), deviceStateName.ToString() },
        { MainAppWindow::GetPluginListKey(), pluginListName.ToString() },
        { MainAppWindow::GetWindowStateKey(), windowStateName.ToString() },
    };

    for (const auto& [known, name] : names)
        if (known == key)
            return name;

    // An unknown key is shown quoted as it stands, so the user still sees which entry it was.
    return key.quoted();
}

juce::String GetValuesLeftOutTitle() { return leftOutTitle.ToString(); }

juce::String GetValuesLeftOutMessage (const MainSettings& settings, const std::vector<SettingsFile::LeftOut>& leftOut)
{
    // Entries are separated by blank lines and followed by the path that holds every other
    // setting.
    return DescribeLeftOut (settings, leftOut, "\n\n") + "\n\n" + othersSavedText.ToString() + "\n" +
           settings.GetUserSettings()->GetFile().getFullPathName();
}

juce::String GetValuesLeftOutLine (const MainSettings& settings, const std::vector<SettingsFile::LeftOut>& leftOut)
{
    return leftOutLineStart.ToString() + settings.GetUserSettings()->GetFile().getFullPathName() + ": " +
           DescribeLeftOut (settings, leftOut, " ") + othersSavedLineEnd.ToString();
}
} // namespace Work
