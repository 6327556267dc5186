#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
class MainSettings;

/** The main settings tab of the options dialog: three open sections of choices,
    each on one setting item's value. */
class MainSettingsPropertyPanel : public juce::PropertyPanel
{
public:
    explicit MainSettingsPropertyPanel (MainSettings& settings);

private:
    MainSettings& settings;

    JUCE_DECLARE_NON_COPYABLE (MainSettingsPropertyPanel)
};

/** The settings under the device selector of the audio tab: the MIDI repeat
    filter and the latency compensation. */
class AudioSettingsPropertyPanel : public juce::PropertyPanel
{
public:
    explicit AudioSettingsPropertyPanel (MainSettings& settings);

private:
    MainSettings& settings;

    JUCE_DECLARE_NON_COPYABLE (AudioSettingsPropertyPanel)
};

/** Adds one open section made of the given items' choice components. */
void AddSettingsSection (juce::PropertyPanel& panel, MainSettings& settings, const juce::String& title,
                         std::initializer_list<int> items);
} // namespace Work
