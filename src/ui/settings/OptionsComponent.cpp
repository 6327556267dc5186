/*
 * Builds the options dialog's tabbed content and ties two store calls to its lifetime. The
 * constructor sets the dialog-open flag once both tabs exist. The destructor saves and then clears
 * that flag. The content's minimum height is worked out from the audio tab.
 */
#include "ui/settings/OptionsComponent.h"

#include "ui/settings/AudioSelectorComponent.h"
#include "ui/settings/MainSettings.h"
#include "ui/settings/MainSettingsPropertyPanel.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto mainTabName = ScrambleText<32> ("Settings");
constexpr auto audioTabName = ScrambleText<32> ("Audio and MIDI");
} // namespace

OptionsComponent::OptionsComponent (MainSettings& settingsToUse, AudioDevice& device, int numInputs, int numOutputs) :
    juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), settings (settingsToUse)
{
    addTab (mainTabName.ToString(), juce::Colours::orange, new MainSettingsPropertyPanel (settings), true);

    // The audio settings panel goes to the selector, which shows it under the device controls
    // rather than as a tab of its own.
    auto* audioSettings = new AudioSettingsPropertyPanel (settings);
    addTab (audioTabName.ToString(), juce::Colours::beige,
            new AudioSelectorComponent (device, numInputs, numOutputs, audioSettings), true);

    setSize (700, 670);
    // Set only after both tabs are built, so setting changes rebuild the main window only while
    // this dialog exists.
    settings.SetOptionsDialogOpen (true);
}

OptionsComponent::~OptionsComponent()
{
    // The save comes before the flag is cleared and before clearTabs deletes the tab contents,
    // which were added as owned.
    settings.Save();
    settings.SetOptionsDialogOpen (false);
    clearTabs();
}

int OptionsComponent::GetMinimumHeight()
{
    // Index 1 is the audio tab, since it was added second; any other content gives 0.
    auto* audio = dynamic_cast<AudioSelectorComponent*> (getTabContentComponent (1));

    // For example, a component 670 tall with audio content 600 tall has 70 of tab bar and edges;
    // an audio minimum of 500 gives 570.
    if (audio == nullptr)
        return 0;

    // Every tab's content has the same bounds: the component less the tab bar and edges.
    return getHeight() - audio->getHeight() + audio->GetMinimumHeight();
}
} // namespace Work
