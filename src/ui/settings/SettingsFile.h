#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Work
{
/**
    The user settings file: a property set that is loaded from a document read by the
    settings store and written back as the same XML layout as the framework's
    properties files (<PROPERTIES><VALUE name="..." val="..."/>...).

    Each value is either plain text (a path, a list of numbers, a choice) or an XML
    document that is parsed again when it is used (the device state, the plug-in list,
    the MIDI bindings): the store names the keys of the latter (xmlKeys). Only those
    are written as child elements, and only those are judged by XML rules when a file
    is read (ValuesAreSafe); plain text is written as an attribute and comes back as it
    was, whatever characters it holds.

    The store reads the file itself, safely and once (MainSettings), so this class
    never reads from disk. It writes to the file it is given, which the store has
    already resolved when the settings file is a link: the link stays, the file it
    names is replaced. A file that is not to be saved over is opened with saving off;
    then nothing is ever written.

    A save replaces the file in one step and keeps its mode (FileReplacer). A change
    is written millisecondsBeforeSaving after it was made, by SaveIfNeeded, and when
    the object is destroyed. A save that fails leaves the change pending for the next
    one; it calls onSaveFailed once, and again only after a later save has worked.
    Message thread only.
*/
class SettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    SettingsFile (const juce::File& fileToWrite, bool savingAllowed, int millisecondsBeforeSaving,
                  const juce::StringArray& xmlKeys = {});
    ~SettingsFile() override;

    /** Takes the values of a settings document. Null, or a document without values,
        leaves the set empty. */
    void Load (const juce::XmlElement* document);

    /** Whether every value of a settings document stored under one of xmlKeys can
        later be handed to the framework's parser. */
    static bool ValuesAreSafe (const juce::XmlElement& document, const juce::StringArray& xmlKeys);

    /** The file that saves write. */
    const juce::File& GetFile() const noexcept { return file; }
    bool IsSavingAllowed() const noexcept { return savingAllowed; }

    /** Writes every value now; false when saving is off or writing failed. */
    bool Save();
    bool SaveIfNeeded();
    bool NeedsSaving() const noexcept { return needsSaving; }

    /** Why the last save failed, as a sentence; empty when it worked. */
    const juce::String& GetSaveProblem() const noexcept { return saveProblem; }

    /** Called with GetSaveProblem when a save fails, if the one before it worked (or
        was the first). */
    std::function<void (const juce::String& problem)> onSaveFailed;

    /** The root tag of a settings document. */
    static juce::String RootTag();

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;

    const juce::File file;
    const bool savingAllowed;
    const int millisecondsBeforeSaving;
    const juce::StringArray xmlKeys;
    bool needsSaving = false;
    juce::String saveProblem;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace Work
