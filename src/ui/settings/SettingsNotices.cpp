#include "ui/settings/SettingsNotices.h"

#include "ui/settings/MainSettings.h"
#include "core/ScrambledText.h"
#include "dialogs/Dialogs.h"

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
} // namespace

bool TestSettingsWriteAccess (SettingsFile* userSettings)
{
    if (userSettings != nullptr && CanWrite (*userSettings))
        return true;

    Dialogs::Message (noWriteAccessTitle.ToString(),
                      userSettings != nullptr ? userSettings->GetFile().getFullPathName() : juce::String());
    return false;
}

juce::String GetSettingsFileMessage (const MainSettings& settings)
{
    const auto& kept = settings.GetKeptUnreadableFile();
    const auto& path = kept != juce::File() ? kept : settings.GetUserSettings()->GetFile();
    const auto lead = kept != juce::File() ? keptMessage.ToString() : notReadMessage.ToString();

    // Short lines, the path on one of its own: the alert narrows its text to the
    // longest line that cannot be broken, and breaks longer ones to match it.
    return settings.GetFileProblem() + "\n\n" + lead + "\n" + path.getFullPathName();
}

juce::String GetSaveFailedTitle (const SettingsFile& userSettings, bool atQuit)
{
    if (userSettings.IsSaveUnconfirmed())
        return unconfirmedTitle.ToString();

    return atQuit ? saveFailedAtQuitTitle.ToString() : saveFailedTitle.ToString();
}

juce::String GetSaveFailedMessage (const SettingsFile& userSettings, bool atQuit)
{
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

    return saveFailedLineStart.ToString() + path + ": " + userSettings.GetSaveProblem() + changesLostLineEnd.ToString();
}
} // namespace Work
