/*
 * Keeps one on/off setting as the text of its state, so the settings file, the options dialog's
 * choice component and the program's flag all go through one text value.
 */
#include "ui/settings/BoolSettingItem.h"

namespace Work
{
BoolSettingItem::BoolSettingItem (const juce::String& keyToUse, const juce::String& labelToUse,
                                  const juce::String& trueText, const juce::String& falseText, bool defaultState,
                                  juce::PropertySet* userSettings) :
    key (keyToUse),
    label (labelToUse)
{
    choices.add (falseText);
    choices.add (trueText);

    const auto fallback = defaultState ? trueText : falseText;
    const auto stored = userSettings != nullptr ? userSettings->getValue (key, fallback) : fallback;

    // Only a stored text equal to the true text, ignoring case, reads as on. The value then takes
    // the item's own spelling, so a stored "yes" with true text "Yes" is saved back as "Yes".
    state = stored.equalsIgnoreCase (trueText);
    value = state ? trueText : falseText;
}

void BoolSettingItem::UpdateFromValue() { state = value.toString().equalsIgnoreCase (choices[1]); }

void BoolSettingItem::Save (juce::PropertySet* userSettings) const
{
    if (userSettings != nullptr)
        userSettings->setValue (key, value.toString());
}

void BoolSettingItem::AddPropertyComponent (juce::Array<juce::PropertyComponent*>& components)
{
    juce::Array<juce::var> values;

    for (auto& choice : choices)
        values.add (choice);

    components.add (new juce::ChoicePropertyComponent (value, label, choices, values));
}
} // namespace Work
