#pragma once

#include <juce_events/juce_events.h>

namespace Work
{
/**
    The user settings file: a property set that is loaded from a document read by the
    settings store and written back as the same XML layout as the framework's
    properties files (<PROPERTIES><VALUE name="..." val="..."/>..., a value that holds
    XML as a child element).

    The store reads the file itself, safely and once (MainSettings), so this class
    never reads from disk. It writes to the file it is given, which the store has
    already resolved when the settings file is a link: the link stays, the file it
    names is replaced. A file that is not to be saved over is opened with saving off;
    then nothing is ever written.

    A change is written millisecondsBeforeSaving after it was made, by SaveIfNeeded,
    and when the object is destroyed. Message thread only.
*/
class SettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    SettingsFile (const juce::File& fileToWrite, bool savingAllowed, int millisecondsBeforeSaving);
    ~SettingsFile() override;

    /** Takes the values of a settings document. Null, or a document without values,
        leaves the set empty. */
    void Load (const juce::XmlElement* document);

    /** Whether every value of a settings document can later be handed to the
        framework's parser (values are read back as XML: device state, bindings). */
    static bool ValuesAreSafe (const juce::XmlElement& document);

    /** The file that saves write. */
    const juce::File& GetFile() const noexcept { return file; }
    bool IsSavingAllowed() const noexcept { return savingAllowed; }

    /** Writes every value now; false when saving is off or writing failed. */
    bool Save();
    bool SaveIfNeeded();
    bool NeedsSaving() const noexcept { return needsSaving; }

    /** The root tag of a settings document. */
    static juce::String RootTag();

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;

    const juce::File file;
    const bool savingAllowed;
    const int millisecondsBeforeSaving;
    bool needsSaving = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace Work
