#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    A setting that is either on or off. In the settings file it is stored as the
    text of its state (the true or the false text), compared ignoring case; a text
    that is neither reads as off. The value holds the chosen text and is what the
    options dialog edits; the state follows it through UpdateFromValue.

    Message thread only.
*/
class BoolSettingItem
{
public:
    BoolSettingItem (const juce::String& key, const juce::String& label, const juce::String& trueText,
                     const juce::String& falseText, bool defaultState, juce::PropertySet* userSettings);

    void UpdateFromValue();
    void Save (juce::PropertySet* userSettings) const;

    /** Appends a new choice component on the value (the caller's panel owns it). */
    void AddPropertyComponent (juce::Array<juce::PropertyComponent*>& components);

    bool GetState() const noexcept { return state; }
    juce::Value& GetValue() noexcept { return value; }
    const juce::String& GetKey() const noexcept { return key; }
    const juce::String& GetLabel() const noexcept { return label; }
    const juce::StringArray& GetChoices() const noexcept { return choices; }

private:
    juce::String key, label;
    juce::StringArray choices; ///< the false text, then the true text
    juce::Value value;
    bool state = false;

    JUCE_DECLARE_NON_COPYABLE (BoolSettingItem)
};
} // namespace Work
