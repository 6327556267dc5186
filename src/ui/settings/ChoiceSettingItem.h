#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Work
{
/**
    A setting that selects one of a list of texts. In the settings file it is
    stored as the chosen text (not its index), compared ignoring case; a stored
    text that matches no choice, or a missing key, gives the default choice.

    Message thread only.
*/
class ChoiceSettingItem
{
public:
    ChoiceSettingItem (const juce::String& key, const juce::String& label);

    /** Appends a choice; a text already present (ignoring case) is not added again. */
    void AddChoice (const juce::String& text, bool isDefault = false);

    void Load (juce::PropertySet* userSettings);
    void UpdateFromValue();
    void Save (juce::PropertySet* userSettings) const;

    /** Appends a new choice component on the value (the caller's panel owns it). */
    void AddPropertyComponent (juce::Array<juce::PropertyComponent*>& components);

    int GetSelectedIndex() const noexcept { return selectedIndex; }
    int GetDefaultIndex() const noexcept { return defaultIndex; }
    juce::Value& GetValue() noexcept { return value; }
    const juce::String& GetKey() const noexcept { return key; }
    const juce::String& GetLabel() const noexcept { return label; }
    const juce::StringArray& GetChoices() const noexcept { return choices; }

private:
    juce::String key, label;
    juce::StringArray choices;
    juce::Value value;
    int32_t selectedIndex = -1;
    int32_t defaultIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (ChoiceSettingItem)
};
} // namespace Work
