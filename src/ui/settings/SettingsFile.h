#pragma once

#include "core/SafeXml.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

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
    is read (ProblemWith); plain text is written as an attribute and comes back as it
    was, whatever characters it holds.

    The store reads the file itself, safely and once (MainSettings), so this class
    never reads from disk. It is given the settings file's name, and every save
    writes the file that the name leads to at that moment, as the system follows it
    (LinkResolver): a link stays a link, also one made while the program runs, and
    the file it names is replaced. A name that the system would refuse (a link loop,
    a part after a plain file...) fails the save with the system's reason. A file
    that is not to be saved over is opened with saving off; then nothing is ever
    written.

    A save writes nothing that the reader would refuse (ProblemWith, the rule by which
    the store reads the file), and no such value stops it: a value that would make the
    document too big, not UTF-8, not well-formed, or that is an XML value unsafe to
    parse, is left out of that save. Its key keeps the value last saved, when the file
    still reads back with it, or none; every other value is written. The value stays in
    the set, so the program goes on using it, and onValuesLeftOut tells of it once: a
    later save that leaves the same value out again says nothing, until a save has
    written a value of that setting. Each value is checked alone and the document is
    composed once, so a save that leaves values out costs about what any save costs.

    A save replaces the file in one step and keeps its mode, owner and access control
    list (FileReplacer). A change is written millisecondsBeforeSaving after it was made,
    by SaveIfNeeded, and when the object is destroyed. A save that fails leaves the
    change pending for the next one; it calls onSaveFailed once, and again only after a
    later save has worked (or has been unconfirmed). A save whose file holds the values
    but whose last flush the system did not confirm is done; it calls onSaveFailed too,
    once in a row of them. A save made while onSaveFailed is not set is not counted as
    told. Message thread only.
*/
class SettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    /** The name is walked as it is written, ".." included (LinkResolver). */
    SettingsFile (const juce::String& name, bool savingAllowed, int millisecondsBeforeSaving,
                  const juce::StringArray& xmlKeys = {});
    ~SettingsFile() override;

    /** Takes the values of a settings document. Null, or a document without values,
        leaves the set empty. */
    void Load (const juce::XmlElement* document);

    /** Why a settings file, as the reader found it, is not taken: not a document, not
        a settings document, or a value under one of xmlKeys that cannot later be
        handed to the framework's parser. Empty when it is taken, or when there is no
        file. */
    static juce::String ProblemWith (const SafeXml::ReadResult& read, const juce::StringArray& xmlKeys);

    /** The file that the name led to at the start or at the last save. */
    const juce::File& GetFile() const noexcept { return file; }
    bool IsSavingAllowed() const noexcept { return savingAllowed; }

    /** Writes every value now, less those the file would not read back with; false
        when saving is off or the file does not hold the values. */
    bool Save();
    bool SaveIfNeeded();
    bool NeedsSaving() const noexcept { return needsSaving; }

    /** Why the last save failed, as a sentence; empty when it worked. */
    const juce::String& GetSaveProblem() const noexcept { return saveProblem; }

    /** True when the last save put the values into the file, but the system could not
        confirm that they reached the disk (GetSaveProblem says why): that save counts
        as done. */
    bool IsSaveUnconfirmed() const noexcept { return savedUnconfirmed; }

    /** Called with GetSaveProblem when a save fails, or is unconfirmed, if the one
        before it ended otherwise (or was the first). */
    std::function<void (const juce::String& problem)> onSaveFailed;

    /** A value that a save left out, since the file would not have read back with it. */
    struct LeftOut
    {
        enum Cause
        {
            tooBig,     ///< the file would be larger than the reader takes
            characters, ///< text with characters that the file cannot hold
            unsafe      ///< an XML value that the reader would not parse
        };

        juce::String key;
        juce::String value;
        juce::String problem; ///< in the words of a save that fails for it
        bool lastSavedKept;   ///< the file keeps the value saved before; else none
        Cause cause;
    };

    /** Called after a save that worked, with the values it left out that were not told
        of before. */
    std::function<void (const std::vector<LeftOut>& leftOut)> onValuesLeftOut;

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    juce::String Compose (const juce::StringPairArray& values) const;

    /** The document of values, less those the reader would refuse (which go to
        leftOut); values becomes what the document holds. Should the reader still
        refuse it, unreadable says why and it must not be written. */
    juce::String ComposeReadable (juce::StringPairArray& values, std::vector<LeftOut>& leftOut,
                                  juce::String& unreadable) const;

    /** What the reader says of a document that holds one value, and its size. */
    struct Checked
    {
        juce::String problem; ///< empty when the reader takes it
        LeftOut::Cause cause;
        size_t size;
    };
    Checked CheckAlone (const juce::String& key, const juce::String& value) const;

    /** The bytes of a document besides its values' own. */
    size_t FrameSize() const;
    juce::String ReadBackProblem (const juce::String& text) const;
    void TellLeftOut (const std::vector<LeftOut>& leftOut);
    juce::String Write (const juce::String& text);

    const juce::String name;
    juce::File file;
    const bool savingAllowed;
    const int millisecondsBeforeSaving;
    const juce::StringArray xmlKeys;
    bool needsSaving = false;

    /** The outcome of the last save that was told (onSaveFailed), while saves end so. */
    enum class Told
    {
        nothing,
        failure,
        unconfirmed
    };

    Told told = Told::nothing;
    juce::String saveProblem;
    bool savedUnconfirmed = false;
    juce::StringPairArray lastSaved { false };   ///< the values as the file holds them
    juce::StringPairArray toldLeftOut { false }; ///< per key, the value last told of as left out

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace Work
