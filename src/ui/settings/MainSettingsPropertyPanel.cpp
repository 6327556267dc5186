/*
 * Builds the two settings panels of the options dialog from the settings store's items. Each
 * section gathers the property components of the listed item numbers, in the listed order, and
 * adds them to the panel as one open section. The main tab gets three such sections. The audio tab
 * gets two sections of one item each.
 */
#include "ui/settings/MainSettingsPropertyPanel.h"

#include "ui/settings/MainSettings.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto behaviourTitle = ScrambleText<64> ("Looper behaviour");
constexpr auto buttonsTitle = ScrambleText<64> ("Transport bar buttons");
constexpr auto midiTitle = ScrambleText<64> ("MIDI control changes");
constexpr auto repeatFilterTitle = ScrambleText<69> ("MIDI input: ignore a repeated message within this time");
constexpr auto latencyTitle = ScrambleText<79> ("Recording: compensate for the delay between playing and hearing");
} // namespace

void AddSettingsSection (juce::PropertyPanel& panel, MainSettings& settings, const juce::String& title,
                         std::initializer_list<int> items)
{
    juce::Array<juce::PropertyComponent*> components;

    for (auto item : items)
    {
        // The bool item is asked first, then the choice item; a number that is neither kind adds
        // nothing to the section.
        if (auto* boolItem = settings.GetBoolItem (item))
            boolItem->AddPropertyComponent (components);
        else if (auto* choiceItem = settings.GetChoiceItem (item))
            choiceItem->AddPropertyComponent (components);
    }

    // The final true opens the section, so its rows show without a click.
    panel.addSection (title, components, true);
}

MainSettingsPropertyPanel::MainSettingsPropertyPanel (MainSettings& settingsToUse) : settings (settingsToUse)
{
    AddSettingsSection (*this, settings, behaviourTitle.ToString(), { 1, 2, 5, 8 });
    // The rows appear in the order listed, not in item-number order: the erase-channel button (7)
    // comes first and the loop division (11) comes last.
    AddSettingsSection (*this, settings, buttonsTitle.ToString(), { 7, 6, 4, 10, 3, 11 });
    AddSettingsSection (*this, settings, midiTitle.ToString(), { 9 });
}

AudioSettingsPropertyPanel::AudioSettingsPropertyPanel (MainSettings& settingsToUse) : settings (settingsToUse)
{
    AddSettingsSection (*this, settings, repeatFilterTitle.ToString(), { 12 });
    AddSettingsSection (*this, settings, latencyTitle.ToString(), { 13 });
}
} // namespace Work
