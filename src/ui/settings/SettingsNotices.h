#pragma once

#include "ui/settings/SettingsFile.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Work
{
class MainSettings;

/** Tests that the user settings file can be written, without changing a file that
    exists; on failure shows a warning naming the file and returns false. */
bool TestSettingsWriteAccess (SettingsFile* userSettings);

/** Why the settings file was kept aside or left as it is, and where it is now. */
juce::String GetSettingsFileMessage (const MainSettings& settings);

/** What a failed save of the settings file says: while the program runs, and at a
    quit in an alert or on the terminal. A save that the system did not confirm says
    that the settings were saved, and never that changes are lost. */
juce::String GetSaveFailedTitle (const SettingsFile& userSettings, bool atQuit);
juce::String GetSaveFailedMessage (const SettingsFile& userSettings, bool atQuit);
juce::String GetSaveFailedLine (const SettingsFile& userSettings);

/** The name that the user knows a setting by, for a key of the settings file. */
juce::String GetSettingName (const MainSettings& settings, const juce::String& key);

/** What a save that left values out says (SettingsFile::onValuesLeftOut): which
    settings could not be kept and why, in an alert, or on the terminal at a quit. */
juce::String GetValuesLeftOutTitle();
juce::String GetValuesLeftOutMessage (const MainSettings& settings, const std::vector<SettingsFile::LeftOut>& leftOut);
juce::String GetValuesLeftOutLine (const MainSettings& settings, const std::vector<SettingsFile::LeftOut>& leftOut);
} // namespace Work
