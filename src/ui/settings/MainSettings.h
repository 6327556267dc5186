#pragma once

#include "engine/looper/EngineSettings.h"
#include "ui/settings/BoolSettingItem.h"
#include "ui/settings/ChoiceSettingItem.h"
#include "ui/settings/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>
#include <memory>

namespace Work
{
/**
    The program's settings store: the user settings file (SettingsFile) and the
    fifteen setting items kept in it.

    Every item is loaded when the store is constructed; the store then listens to
    the items' values. A change of a value takes effect at once: the words that the
    audio and MIDI threads read (the engine settings, the MIDI repeat filter and
    toggle mode) are written here, and while the options dialog is open the main
    window rebuilds its content from the new settings. Items are written back by
    Save, when the options dialog closes and at shutdown.

    The file is read once, by the hardened XML reader (SafeXml), before any item
    exists. When it is a link, the file that the chain of links ends at, followed as
    the system follows it (LinkResolver), is read; every save follows the name again,
    so links stay links (SettingsFile). What saves cut off by a kill left beside the
    file is removed. What the reader finds decides:
    - a settings document: its values are loaded;
    - no file: the store starts with defaults;
    - a file that cannot be understood (not XML, not UTF-8, too big, too deep, a
      DOCTYPE, another root tag, an XML value unsafe to parse later): it is renamed beside
      itself with a suffix that says so and the time, and the store starts with
      defaults (GetKeptUnreadableFile, GetFileProblem);
    - a file that cannot be read (permissions, an I/O error, a pipe, a device or a
      folder in its place, a chain of links longer than the system follows or a
      loop, a name that the system does not follow to a file), or one that cannot be
      understood and cannot be renamed
      either: it is left exactly as it is and nothing is ever saved (CanSave is
      false; the application says why and ends, as for a file it cannot write).

    Message thread only; the other threads read only the single words it writes.
*/
class MainSettings : public juce::Value::Listener
{
public:
    /** Item numbers, as the rest of the program names them. */
    enum Item
    {
        advanceCursorAfterRecording = 1,
        moveCursorsAfterUndoRedo = 2,
        showNonRhythmicalButton = 3,
        showPlayResyncButton = 4,
        inputThru = 5,
        showResetMixButton = 6,
        showEraseChannelButton = 7,
        recordingFollowsCursor = 8,
        controlChangeTogglesFollowValue = 9,
        lengthButtons = 10,
        loopDivision = 11,
        midiRepeatFilter = 12,
        latencyCompensation = 13,
        storedFlag = 14,
        storedChoice = 15
    };

    static constexpr int itemCount = 15;

    /** The store, or null outside its lifetime. */
    static MainSettings* Instance;

    /** Opens the settings file in settingsFolder, or in the user's configuration
        folder when it is the default File. */
    explicit MainSettings (const juce::File& settingsFolder = {});
    ~MainSettings() override;

    /** The copy that a settings file that could not be understood was kept as, or
        the default File. */
    const juce::File& GetKeptUnreadableFile() const noexcept { return keptUnreadableFile; }

    /** Why the file was kept aside or left untouched, in sentences; empty when it was
        read or missing. */
    const juce::String& GetFileProblem() const noexcept { return fileProblem; }

    /** False when the file was left untouched: nothing is ever saved over it. */
    bool CanSave() const noexcept { return userSettings->IsSavingAllowed(); }

    /** Writes every item into the user settings file and saves it when it changed. */
    void Save();

    SettingsFile* GetUserSettings() const noexcept { return userSettings.get(); }

    /** The words the audio engine reads; they live as long as the store. */
    const EngineSettings& GetEngineSettings() const noexcept { return engineSettings; }

    /** Null when the item is of the other kind. */
    BoolSettingItem* GetBoolItem (int item) const noexcept;
    ChoiceSettingItem* GetChoiceItem (int item) const noexcept;

    /** The state of a boolean item, or the selected index of a choice item. */
    bool GetState (int item) const noexcept;
    int GetSelectedIndex (int item) const noexcept;

    bool IsOptionsDialogOpen() const noexcept { return optionsDialogOpen; }
    void SetOptionsDialogOpen (bool open) noexcept { optionsDialogOpen = open; }

    /** What a change of any setting runs while the options dialog is open: the main
        window installs its content rebuild here for its lifetime. */
    void SetContentRebuilder (std::function<void()> rebuilder) { contentRebuilder = std::move (rebuilder); }

    void valueChanged (juce::Value& value) override;

    /** The settings file's folder when none is given: the user's configuration folder
        (XDG_CONFIG_HOME, else HOME's .config, else the password database's home's), as
        the variables write it, ".." included (a juce::File would cut a ".." away with
        the part before it). Empty when that name is not valid text. */
    static juce::String GetDefaultSettingsFolderName();

    /** Why there is no default folder, with the bytes escaped: the line said at the
        start; empty when there is one. */
    static juce::String GetDefaultSettingsFolderRefusal();

    /** The keys whose values are XML documents, parsed again when they are used; every
        other value is plain text. */
    static juce::StringArray XmlValueKeys();

private:
    struct DefaultFolder
    {
        juce::String name, refusal;
    };

    static DefaultFolder FindDefaultFolder();
    std::unique_ptr<SettingsFile> OpenFile (const juce::String& named);
    bool KeepAside (const juce::File& file);
    void CreateItems (juce::PropertySet* userSettings);
    void AddBool (int item, const juce::String& key, const juce::String& label, const juce::String& trueText,
                  const juce::String& falseText, bool defaultState, juce::PropertySet* userSettings);
    void AddChoice (int item, std::unique_ptr<ChoiceSettingItem> choice, juce::PropertySet* userSettings);
    void ApplyItem (int item);
    int FindItem (const juce::Value& value) const;

    std::array<std::unique_ptr<BoolSettingItem>, itemCount + 1> boolItems;
    std::array<std::unique_ptr<ChoiceSettingItem>, itemCount + 1> choiceItems;
    juce::File keptUnreadableFile;
    juce::String fileProblem;
    std::unique_ptr<SettingsFile> userSettings;
    EngineSettings engineSettings;
    bool optionsDialogOpen = false;
    std::function<void()> contentRebuilder;

    JUCE_DECLARE_NON_COPYABLE (MainSettings)
};
} // namespace Work
