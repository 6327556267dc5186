/*
 * Owns the program's settings. It finds the settings folder, opens the settings file (moving aside
 * one it cannot understand), and creates every on/off and choice item from that file. It then
 * pushes the items' states into the engine's atomic words and into the MIDI command functions.
 * Each item number from 1 to itemCount holds either a bool item or a choice item, in a slot of its
 * kind's array. Fixed orders decide how items are created, searched on a change, and saved. Each
 * item's value is listened to, so a change made in the options dialog updates the item and applies
 * it.
 */
#include "ui/settings/MainSettings.h"

#include "core/FileReplacer.h"
#include "core/LinkResolver.h"
#include "core/SafeXml.h"
#include "core/ScrambledText.h"
#include "core/SystemText.h"
#include "engine/audio/AudioDevice.h"
#include "midi/MidiGuiManager.h"
#include "midi/MidiTexts.h"
#include "ui/window/MainAppWindow.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Work
{
namespace
{
constexpr auto applicationNameText = ScrambleText<32> ("Tornavel");
constexpr auto fileSuffixText = ScrambleText<16> ("settings");
constexpr auto unreadableSuffix = ScrambleText<16> (".unreadable-");
constexpr auto notKeptText = ScrambleText<48> ("It cannot be renamed to keep it: ");
constexpr auto notTextStart = ScrambleText<48> ("The settings folder cannot be used: ");
constexpr auto notTextMiddle = ScrambleText<8> (" is ");
constexpr auto notTextEnd = ScrambleText<160> (
    ", which is not valid text (UTF-8). No other folder is taken in its place: set XDG_CONFIG_HOME to a folder whose "
    "name is valid text.");
constexpr auto passwordHomeText = ScrambleText<48> ("the home folder in the password database");

// Text pairs shared by several items.
constexpr auto yesText = ScrambleText<3> ("Yes");
constexpr auto noText = ScrambleText<2> ("No");
constexpr auto shownText = ScrambleText<7> ("Shown");
constexpr auto hiddenText = ScrambleText<8> ("Hidden");

constexpr auto advanceCursorKey = ScrambleText<27> ("advanceCursorAfterRecording");
constexpr auto advanceCursorLabel = ScrambleText<50> ("Advance the cursor after a recording");
constexpr auto undoCursorKey = ScrambleText<34> ("moveCursorsAfterUndoRedo");
constexpr auto undoCursorLabel = ScrambleText<46> ("Move the cursors after undo and redo");
constexpr auto nonRhythmicalKey = ScrambleText<27> ("showNonRhythmicalButton");
constexpr auto nonRhythmicalLabel = ScrambleText<27> ("Non-rhythmical loops button");
constexpr auto playResyncKey = ScrambleText<19> ("showPlayResync");
constexpr auto playResyncLabel = ScrambleText<19> ("Play/resync button");
constexpr auto inputThruKey = ScrambleText<28> ("inputThru");
constexpr auto inputThruLabel = ScrambleText<66> ("Input thru: add each input to the output of the same number");
constexpr auto resetMixKey = ScrambleText<16> ("showResetMix");
constexpr auto resetMixLabel = ScrambleText<16> ("Reset mix button");
constexpr auto eraseChannelKey = ScrambleText<20> ("showEraseChannel");
constexpr auto eraseChannelLabel = ScrambleText<20> ("Erase channel button");
constexpr auto followCursorKey = ScrambleText<67> ("recordingFollowsCursor");
constexpr auto followCursorLabel = ScrambleText<67> ("Recording follows the cursor to another channel");
constexpr auto toggleModeKey = ScrambleText<38> ("controlChangeToggles");
constexpr auto toggleModeLabel = ScrambleText<24> ("Control-change toggles");
constexpr auto toggleFollowsText = ScrambleText<72> ("Toggles that can follow a control change take its value");
constexpr auto toggleTriggerText = ScrambleText<70> ("Every control change switches its toggle over");
constexpr auto lengthButtonsKey = ScrambleText<24> ("lengthButtons");
constexpr auto lengthButtonsLabel = ScrambleText<32> ("Length buttons");
constexpr auto multiplyText = ScrambleText<32> ("Multiply duration");
constexpr auto addText = ScrambleText<32> ("Add duration");
constexpr auto bothText = ScrambleText<32> ("Multiply and add duration");
constexpr auto divisionKey = ScrambleText<15> ("loopDivision");
constexpr auto divisionLabel = ScrambleText<15> ("Loop division");
constexpr auto wholeText = ScrambleText<16> ("Whole");
constexpr auto halvesText = ScrambleText<16> ("Halves");
constexpr auto thirdsText = ScrambleText<16> ("Thirds");
constexpr auto quartersText = ScrambleText<16> ("Quarters");
constexpr auto repeatFilterKey = ScrambleText<32> ("midiRepeatFilter");
constexpr auto repeatFilterLabel = ScrambleText<41> ("MIDI repeat filter");
constexpr auto noFilterText = ScrambleText<16> ("Off");
constexpr auto millisecondsSuffix = ScrambleText<3> (" ms");
constexpr auto latencyKey = ScrambleText<40> ("latencyCompensation");
constexpr auto latencyLabel = ScrambleText<29> ("Latency compensation");
constexpr auto storedFlagKey = ScrambleText<33> ("storedFlag");
constexpr auto storedFlagLabel = ScrambleText<33> ("Stored flag");
constexpr auto storedChoiceKey = ScrambleText<12> ("storedChoice");
constexpr auto storedChoiceLabel = ScrambleText<19> ("Stored choice");
constexpr auto firstText = ScrambleText<16> ("First");
constexpr auto secondText = ScrambleText<16> ("Second");
constexpr auto thirdText = ScrambleText<16> ("Third");

// These durations follow "Off" at index 0, so 5 ms is index 1 and 1000 ms is index 20.
constexpr int repeatFilterMilliseconds[] = { 5,   10,  15,  20,  30,  40,  50,  75,  100, 150,
                                             200, 250, 300, 400, 500, 600, 700, 800, 900, 1000 };

// The items are loaded in this order, and tested in this order when a value changes.
constexpr int loadOrder[] = { 1, 2, 5, 14, 3, 10, 11, 12, 13, 6, 7, 8, 9, 4, 15 };
// Each of these orders holds every number from 1 to 15 once, so a loop over any of them reaches
// each item.
constexpr int changeOrder[] = { 1, 2, 5, 10, 3, 11, 12, 13, 4, 6, 7, 8, 9, 15, 14 };
// Every item is written to the settings file in this order, before one SaveIfNeeded.
constexpr int saveOrder[] = { 1, 2, 10, 3, 11, 12, 13, 4, 5, 6, 7, 8, 9, 14, 15 };
} // namespace

// Set by the constructor and cleared by the destructor, so it points at the most recently
// constructed instance until then.
MainSettings* MainSettings::Instance = nullptr;

// These keys hold XML text. The same list goes to every SettingsFile made here, and to
// SettingsFile::ProblemWith when a file is checked.
juce::StringArray MainSettings::XmlValueKeys()
{
    return { AudioDevice::GetDeviceStateKey(), MainAppWindow::GetPluginListKey(),
             MidiCommands::Texts::AssociationsKey() };
}

// Picks the folder in this order: XDG_CONFIG_HOME when it holds an absolute path, else HOME with
// "/.config" added, else the home folder from the password database. The application's name is
// appended in each case. For example, XDG_CONFIG_HOME=/data/cfg gives "/data/cfg/" followed by the
// name, while a relative value such as "cfg" is passed over for HOME.
MainSettings::DefaultFolder MainSettings::FindDefaultFolder()
{
    // Kept as text: a ".." in the variables is the system's to take (juce::File would
    // cut it away with the part before it). Bytes that are not valid text have no
    // name here: the folder is refused rather than taken for another one.
    const auto fromBytes = [] (const char* bytes, const juce::String& source, const juce::String& tail)
    {
        // On valid text the name is set and the refusal is empty. Otherwise the name is empty, and
        // the refusal names the source and shows the bytes escaped and quoted.
        if (const auto text = SystemText::ToText (bytes))
            return DefaultFolder { *text + tail, {} };

        return DefaultFolder { {},
                               notTextStart.ToString() + source + notTextMiddle.ToString() +
                                   SystemText::Escaped (bytes).quoted() + notTextEnd.ToString() };
    };
    // It begins with a slash, so it joins straight onto either base path.
    const auto application = "/" + applicationNameText.ToString();

    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/')
        return fromBytes (configHome, "XDG_CONFIG_HOME", application);

    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return fromBytes (home, "HOME", "/.config" + application);

    // getpwuid returns null when the user id has no entry, so the null is checked before pw_dir is
    // read.
    const auto* account = ::getpwuid (::getuid());
    return fromBytes (account != nullptr ? account->pw_dir : "", passwordHomeText.ToString(), "/.config" + application);
}

// Each of these two calls searches the environment again.
juce::String MainSettings::GetDefaultSettingsFolderName() { return FindDefaultFolder().name; }

juce::String MainSettings::GetDefaultSettingsFolderRefusal() { return FindDefaultFolder().refusal; }

MainSettings::MainSettings (const juce::File& settingsFolder)
{
    // Set first, so code reached from the rest of the constructor already finds this instance.
    Instance = this;

    // A default-constructed File means no folder was given. Only then is the default folder looked
    // up, and it comes back empty when it was refused.
    const auto folder =
        settingsFolder == juce::File() ? GetDefaultSettingsFolderName() : settingsFolder.getFullPathName();

    // A folder without a name (refused at the start) gets no file: nothing is read or
    // written.
    userSettings = folder.isEmpty()
                       ? std::make_unique<SettingsFile> (juce::String(), false, 1000, XmlValueKeys())
                       : OpenFile (folder + "/" + applicationNameText.ToString() + "." + fileSuffixText.ToString());

    // Every item reads its stored value from userSettings here.
    CreateItems (userSettings.get());

    // The value notifications of the first load arrive asynchronously; the words the
    // other threads read are written now, so they are right before the first block.
    for (int item = 1; item <= itemCount; ++item)
        ApplyItem (item);
}

// Resolves the name, reads the file and decides whether saves are allowed. An understood file is
// loaded. A file that was read but not understood is renamed aside first, and saving is allowed
// only if the rename worked. A problem that IsReadFailure counts as a read failure leaves saving
// off, so that file is not written over.
std::unique_ptr<SettingsFile> MainSettings::OpenFile (const juce::String& named)
{
    // The file that the name leads to now; each save follows the name again.
    const auto resolved = LinkResolver::Resolve (named);
    // A name that cannot be resolved is handled as a file that cannot be opened, carrying the
    // resolver's error number.
    const auto read = resolved.error != 0
                          ? SafeXml::ReadResult { nullptr, SafeXml::Problem::cannotOpen, resolved.error }
                          : SafeXml::ReadFile (resolved.file);
    // An empty problem text means the file is understood. KeepAside may append to this text.
    fileProblem = SettingsFile::ProblemWith (read, XmlValueKeys());

    const bool understood = fileProblem.isEmpty();
    // Through && and ||, KeepAside runs only for a file that is neither understood nor a read
    // failure.
    const bool savingAllowed = understood || (!SafeXml::IsReadFailure (read.problem) && KeepAside (resolved.file));
    auto opened = std::make_unique<SettingsFile> (named, savingAllowed, 1000, XmlValueKeys());

    // What saves that a kill cut off left beside the file.
    if (savingAllowed)
        FileReplacer::RemoveLeftovers (resolved.file);

    // Load runs only on an understood file, so after a file is moved aside every item keeps its
    // default.
    if (understood)
        opened->Load (read.xml.get());

    return opened;
}

bool MainSettings::KeepAside (const juce::File& file)
{
    // The name gets a time stamp (year-month-day, then hours, minutes and seconds).
    // getNonexistentSibling alters a name that is taken, so a second unreadable file in the same
    // second does not replace the first.
    const auto time = juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S");
    const auto kept =
        file.getSiblingFile (file.getFileName() + unreadableSuffix.ToString() + time).getNonexistentSibling (false);

    // Renamed, never copied: a copy could be cut short, and the original would go.
    if (std::rename (file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) != 0)
    {
        // The errno reason is appended to the problem text, and false leaves saving off for this
        // file.
        fileProblem << " " << notKeptText.ToString() << std::strerror (errno) << ".";
        return false;
    }

    // Recorded only after a successful rename, so it names the file under its new name.
    keptUnreadableFile = kept;
    return true;
}

MainSettings::~MainSettings()
{
    // Every value's listener is removed before any item is destroyed; Instance is cleared last.
    for (auto& item : boolItems)
        if (item != nullptr)
            item->GetValue().removeListener (this);

    for (auto& item : choiceItems)
        if (item != nullptr)
            item->GetValue().removeListener (this);

    for (auto& item : boolItems)
        item.reset();

    for (auto& item : choiceItems)
        item.reset();

    Instance = nullptr;
}

void MainSettings::CreateItems (juce::PropertySet* file)
{
    // Each number in loadOrder creates its item. A bool item reads its stored text in its
    // constructor and a choice item in AddChoice, so this is the order in which the file's keys
    // are read.
    for (auto item : loadOrder)
    {
        switch (item)
        {
            case advanceCursorAfterRecording:
                AddBool (item, advanceCursorKey.ToString(), advanceCursorLabel.ToString(), yesText.ToString(),
                         noText.ToString(), true, file);
                break;
            case moveCursorsAfterUndoRedo:
                AddBool (item, undoCursorKey.ToString(), undoCursorLabel.ToString(), yesText.ToString(),
                         noText.ToString(), true, file);
                break;
            case showNonRhythmicalButton:
                AddBool (item, nonRhythmicalKey.ToString(), nonRhythmicalLabel.ToString(), shownText.ToString(),
                         hiddenText.ToString(), false, file);
                break;
            case showPlayResyncButton:
                AddBool (item, playResyncKey.ToString(), playResyncLabel.ToString(), shownText.ToString(),
                         hiddenText.ToString(), false, file);
                break;
            case inputThru:
                AddBool (item, inputThruKey.ToString(), inputThruLabel.ToString(), yesText.ToString(),
                         noText.ToString(), false, file);
                break;
            case showResetMixButton:
                AddBool (item, resetMixKey.ToString(), resetMixLabel.ToString(), shownText.ToString(),
                         hiddenText.ToString(), false, file);
                break;
            case showEraseChannelButton:
                AddBool (item, eraseChannelKey.ToString(), eraseChannelLabel.ToString(), shownText.ToString(),
                         hiddenText.ToString(), false, file);
                break;
            case recordingFollowsCursor:
                AddBool (item, followCursorKey.ToString(), followCursorLabel.ToString(), yesText.ToString(),
                         noText.ToString(), false, file);
                break;
            // The true text means toggles follow the control change's value; ApplyItem passes the
            // inverse state on as the trigger mode.
            case controlChangeTogglesFollowValue:
                AddBool (item, toggleModeKey.ToString(), toggleModeLabel.ToString(), toggleFollowsText.ToString(),
                         toggleTriggerText.ToString(), false, file);
                break;
            case storedFlag:
                AddBool (item, storedFlagKey.ToString(), storedFlagLabel.ToString(), yesText.ToString(),
                         noText.ToString(), false, file);
                break;
            case lengthButtons:
            {
                auto choice =
                    std::make_unique<ChoiceSettingItem> (lengthButtonsKey.ToString(), lengthButtonsLabel.ToString());
                // "Multiply duration" is the default, at index 0.
                choice->AddChoice (multiplyText.ToString(), true);
                choice->AddChoice (addText.ToString());
                choice->AddChoice (bothText.ToString());
                AddChoice (item, std::move (choice), file);
                break;
            }
            case loopDivision:
            {
                auto choice = std::make_unique<ChoiceSettingItem> (divisionKey.ToString(), divisionLabel.ToString());
                // The five texts take indices 0 to 4, with "Hidden" first and the default.
                // ApplyItem stores that index as the loop division.
                choice->AddChoice (hiddenText.ToString(), true);
                choice->AddChoice (wholeText.ToString());
                choice->AddChoice (halvesText.ToString());
                choice->AddChoice (thirdsText.ToString());
                choice->AddChoice (quartersText.ToString());
                AddChoice (item, std::move (choice), file);
                break;
            }
            case midiRepeatFilter:
            {
                auto choice =
                    std::make_unique<ChoiceSettingItem> (repeatFilterKey.ToString(), repeatFilterLabel.ToString());
                // "Off" is the default at index 0, and the twenty durations take indices 1 to 20.
                choice->AddChoice (noFilterText.ToString(), true);

                for (auto ms : repeatFilterMilliseconds)
                    choice->AddChoice (juce::String (ms) + millisecondsSuffix.ToString());

                AddChoice (item, std::move (choice), file);
                break;
            }
            case latencyCompensation:
            {
                auto choice = std::make_unique<ChoiceSettingItem> (latencyKey.ToString(), latencyLabel.ToString());

                // Here the index equals the milliseconds: "0 ms" is index 0 and the default "10
                // ms" is index 10, 26 choices in all.
                for (int ms = 0; ms <= 25; ++ms)
                    choice->AddChoice (juce::String (ms) + millisecondsSuffix.ToString(), ms == 10);

                AddChoice (item, std::move (choice), file);
                break;
            }
            case storedChoice:
            {
                auto choice =
                    std::make_unique<ChoiceSettingItem> (storedChoiceKey.ToString(), storedChoiceLabel.ToString());
                choice->AddChoice (firstText.ToString());
                // "Second" is the default, at index 1, so a missing key selects it.
                choice->AddChoice (secondText.ToString(), true);
                choice->AddChoice (thirdText.ToString());
                AddChoice (item, std::move (choice), file);
                break;
            }
            // A number with no case gets no item, and both getters give null for it.
            default:
                break;
        }
    }
}

void MainSettings::AddBool (int item, const juce::String& key, const juce::String& label, const juce::String& trueText,
                            const juce::String& falseText, bool defaultState, juce::PropertySet* file)
{
    // The item's number is its slot, so slot 0 stays empty. The item has already read its file
    // value before the listener is added.
    boolItems[(size_t) item] = std::make_unique<BoolSettingItem> (key, label, trueText, falseText, defaultState, file);
    boolItems[(size_t) item]->GetValue().addListener (this);
}

void MainSettings::AddChoice (int item, std::unique_ptr<ChoiceSettingItem> choice, juce::PropertySet* file)
{
    // Load runs before the listener is added and before the item goes into its slot.
    choice->Load (file);
    choice->GetValue().addListener (this);
    choiceItems[(size_t) item] = std::move (choice);
}

BoolSettingItem* MainSettings::GetBoolItem (int item) const noexcept
{
    // Numbers outside 1 to itemCount give null. Inside that range, a number held by the other kind
    // of item finds an empty slot here and also gives null.
    return item >= 1 && item <= itemCount ? boolItems[(size_t) item].get() : nullptr;
}

ChoiceSettingItem* MainSettings::GetChoiceItem (int item) const noexcept
{
    return item >= 1 && item <= itemCount ? choiceItems[(size_t) item].get() : nullptr;
}

bool MainSettings::GetState (int item) const noexcept
{
    auto* boolItem = GetBoolItem (item);
    // A number that is not a bool item reads as off.
    return boolItem != nullptr && boolItem->GetState();
}

int MainSettings::GetSelectedIndex (int item) const noexcept
{
    auto* choiceItem = GetChoiceItem (item);
    // Gives -1 when the number is not a choice item, the same as for a choice with no selection.
    return choiceItem != nullptr ? choiceItem->GetSelectedIndex() : -1;
}

void MainSettings::Save()
{
    auto* file = userSettings.get();

    // Each number is saved by whichever kind of item holds it.
    for (auto item : saveOrder)
    {
        if (auto* boolItem = GetBoolItem (item))
            boolItem->Save (file);
        else if (auto* choiceItem = GetChoiceItem (item))
            choiceItem->Save (file);
    }

    file->SaveIfNeeded();
}

// Returns the number of the item whose value shares its source with the changed value, searching
// in changeOrder, or 0 when none does.
int MainSettings::FindItem (const juce::Value& value) const
{
    for (auto item : changeOrder)
    {
        if (auto* boolItem = GetBoolItem (item);
            boolItem != nullptr && boolItem->GetValue().refersToSameSourceAs (value))
            return item;

        if (auto* choiceItem = GetChoiceItem (item);
            choiceItem != nullptr && choiceItem->GetValue().refersToSameSourceAs (value))
            return item;
    }

    return 0;
}

void MainSettings::valueChanged (juce::Value& value)
{
    // The state follows the value first, because ApplyItem reads that state.
    if (const auto item = FindItem (value); item != 0)
    {
        if (auto* boolItem = GetBoolItem (item))
            boolItem->UpdateFromValue();
        else if (auto* choiceItem = GetChoiceItem (item))
            choiceItem->UpdateFromValue();

        ApplyItem (item);
    }

    // While the options dialog is open, its content is rebuilt on every change, even for a value
    // that belongs to no item.
    if (optionsDialogOpen && contentRebuilder)
        contentRebuilder();
}

void MainSettings::ApplyItem (int item)
{
    // Only these numbers change anything here; every other item falls to default and is left as it
    // is.
    switch (item)
    {
        case advanceCursorAfterRecording:
            engineSettings.advanceCursorAfterRecording.store (GetState (item));
            break;
        case moveCursorsAfterUndoRedo:
            engineSettings.moveCursorsAfterUndoRedo.store (GetState (item));
            break;
        case inputThru:
            engineSettings.inputThru.store (GetState (item));
            break;
        case recordingFollowsCursor:
            engineSettings.recordingFollowsCursor.store (GetState (item));
            break;
        case loopDivision:
            // The index is clamped to 0 to 4, so a choice with no selection (-1) stores 0.
            engineSettings.loopDivision.store (juce::jlimit (0, 4, GetSelectedIndex (item)));
            break;
        case latencyCompensation:
            // For example, "25 ms" is index 25 and stores 25.
            engineSettings.latencyCompensationMs.store (juce::jlimit (0, 25, GetSelectedIndex (item)));
            break;
        case controlChangeTogglesFollowValue:
            // A true state (toggles follow the value) turns trigger mode off; a false state turns
            // it on.
            MidiCommands::SetToggleControlChangeAsTrigger (!GetState (item));
            break;
        case midiRepeatFilter:
            // The selected index is converted together with the current RepeatFilterMs value, and
            // the result is set as an int.
            MidiCommands::SetRepeatFilterMs ((int) MidiCommands::RepeatFilterMsForIndex (
                GetSelectedIndex (item), MidiCommands::RepeatFilterMs.load()));
            break;
        default:
            break;
    }
}
} // namespace Work
