/*
 * Keeps a setting chosen from a list of texts. Choices are added first; Load picks the stored or
 * the default index and sets the value to that choice's text. The options dialog edits the value,
 * and UpdateFromValue carries it back to the index.
 */
#include "ui/settings/ChoiceSettingItem.h"

namespace Work
{
ChoiceSettingItem::ChoiceSettingItem (const juce::String& keyToUse, const juce::String& labelToUse) :
    key (keyToUse), label (labelToUse)
{
}

void ChoiceSettingItem::AddChoice (const juce::String& text, bool isDefault)
{
    // The default takes the size of the list before the append, which is the index the new text
    // gets.
    if (isDefault)
        defaultIndex = choices.size();

    if (!choices.contains (text, true))
        choices.add (text);
}

void ChoiceSettingItem::Load (juce::PropertySet* userSettings)
{
    selectedIndex = defaultIndex;

    const auto stored = userSettings != nullptr ? userSettings->getValue (key, {}) : juce::String();
    const auto found = choices.indexOf (stored, true);

    if (found >= 0)
        selectedIndex = found;

    // With no default and no match, the index stays -1 and the value empty.
    value = selectedIndex >= 0 ? choices[selectedIndex] : juce::String();
}

void ChoiceSettingItem::UpdateFromValue()
{
    const auto found = choices.indexOf (value.toString(), true);

    // A text that matches no choice leaves the previous index in place.
    if (found >= 0)
        selectedIndex = found;
}

void ChoiceSettingItem::Save (juce::PropertySet* userSettings) const
{
    if (userSettings != nullptr)
        userSettings->setValue (key, value.toString());
}

void ChoiceSettingItem::AddPropertyComponent (juce::Array<juce::PropertyComponent*>& components)
{
    juce::Array<juce::var> values;

    for (auto& choice : choices)
        values.add (choice);

    components.add (new juce::ChoicePropertyComponent (value, label, choices, values));
}
} // namespace Work
