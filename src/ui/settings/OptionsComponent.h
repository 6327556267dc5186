#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
class AudioDevice;
class MainSettings;

/**
    The options dialog's content: a tab of main settings and a tab with the audio
    and MIDI device selector above the audio settings.

    While it exists the settings store's options-dialog-open flag is set, so every
    change of a setting rebuilds the main window's content at once; its destruction
    writes the settings to the file.
*/
class OptionsComponent : public juce::TabbedComponent
{
public:
    /** numInputs and numOutputs are the device channel counts the audio host uses. */
    OptionsComponent (MainSettings& settings, AudioDevice& device, int numInputs, int numOutputs);
    ~OptionsComponent() override;

    /** The smallest size at which the rows of both tabs stay apart. The main tab
        scrolls; the audio tab's rows follow the device type it shows. */
    static constexpr int minimumWidth = 560;
    int GetMinimumHeight();

private:
    MainSettings& settings;

    JUCE_DECLARE_NON_COPYABLE (OptionsComponent)
};
} // namespace Work
