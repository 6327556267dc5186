// libFuzzer target: any file given to the associations import. Checks that the import
// never crashes, hangs or binds an invalid key, and that what it bound exports and
// imports back unchanged without errors.
//
// Run with --write-seeds=DIR first to get a seed corpus of the program's own exports.

#include "core/MemorySystem.h"
#include "core/SafeXml.h"
#include "core/StringTools.h"
#include "midi/AssociationsXml.h"
#include "midi/MidiGuiManager.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Work::MidiCommands;

namespace
{
// Listeners with empty overrides; only their construction and registration with the manager are
// used.
class Command : public CommandListener
{
public:
    using CommandListener::CommandListener;
    void TriggerFromMidi (int64_t) override {}
    void TriggerFromGui (int64_t) override {}
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}
};

class Slider : public ControlChangeListener
{
public:
    using ControlChangeListener::ControlChangeListener;
    void SetValueFromMidi (int) override {}
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}
};

class Toggle : public ToggleListener
{
public:
    using ToggleListener::ToggleListener;
    void ToggleFromGui (int64_t) override {}
    void ControlChangeFromMidi (int64_t, int) override {}
    void ToggleFromMidi (int64_t) override {}
    void GuiTimerCallback (const juce::Time&, int) override {}
    void PreAudioCallback() override {}
    void RefreshFromCommand (const juce::Time&) override {}
    void ResetToDefault() override {}
};

// Built once per process on first use, so the manager, its listeners and its settings persist from
// one input to the next.
struct Setup
{
    // The system allocator and string tools are created before the manager, which needs them and
    // works on the in-memory settings.
    Setup()
    {
        Work::MemorySystem::CreateSystemAllocator();
        Work::StringTools::CreateInstance();
        manager = std::make_unique<MidiGuiManager> (nullptr, &settings, &callbackManager);

        // The mix covers two non-shareable and two shareable commands, a shareable and a
        // non-shareable slider, and two toggles that differ in shareability and in following
        // values.
        for (auto* c : { &start, &undo, &shared1, &shared2 })
            manager->RegisterCommandListener (c);
        for (auto* s : { &volume, &pan })
            manager->RegisterControlChangeListener (s);
        for (auto* t : { &mute, &solo })
            manager->RegisterToggleListener (t);
    }

    ~Setup() { folder.deleteRecursively(); }

    // Joins each listener's key text in a fixed order with a separator after each, so two results
    // compare equal only when every listener's text matches.
    juce::String Bindings() const
    {
        juce::String text;

        for (auto* c : { &start, &undo, &shared1, &shared2 })
            text << manager->CommandKeysToString (c) << "|";
        for (auto* s : { &volume, &pan })
            text << manager->ControlChangeKeysToString (s) << "|";
        for (auto* t : { &mute, &solo })
            text << manager->ToggleKeysToString (t) << "|";

        return text;
    }

    // Gathers the keys of all eight listeners and checks each with IsValidKey; with no keys bound,
    // the result is true.
    bool AllBoundKeysValid() const
    {
        juce::Array<int> all;

        for (auto* c : { &start, &undo, &shared1, &shared2 })
            all.addArray (manager->GetCommandKeys (c));
        for (auto* s : { &volume, &pan })
            all.addArray (manager->GetControlChangeKeys (s));
        for (auto* t : { &mute, &solo })
            all.addArray (manager->GetToggleKeys (t));

        for (auto key : all)
            if (!IsValidKey (key))
                return false;

        return true;
    }

    Work::MidiInputCallbackManager callbackManager { 0 };
    juce::PropertySet settings;
    std::unique_ptr<MidiGuiManager> manager;
    Command start { "Start/Stop", false }, undo { "Undo", false }, shared1 { "Shared 1", true },
        shared2 { "Shared 2", true };
    Slider volume { "Volume 1", true }, pan { "Pan 1", false };
    Toggle mute { "Mute 1", false, true }, solo { "Solo 1", true, false };
    // The process id in the folder name keeps parallel fuzzing processes from writing to the same
    // input files.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("midi-fuzz-" + juce::String ((int) ::getpid()));
};

Setup& GetSetup()
{
    static Setup setup;
    return setup;
}

// Writes one export per binding set into directory, then a deeply nested variant of the second
// export.
void WriteSeeds (const juce::File& directory)
{
    auto& s = GetSetup();
    directory.createDirectory();

    const std::vector<std::vector<std::pair<MidiGuiListener*, int>>> sets = {
        {},
        { { &s.start, 9452544 }, { &s.start, 11536255 }, { &s.undo, 12584192 } },
        { { &s.shared1, 9453056 }, { &s.shared2, 9453056 }, { &s.volume, 11539556 }, { &s.mute, 11539556 } },
        { { &s.solo, 9453568 }, { &s.start, 9453824 }, { &s.pan, 11535616 }, { &s.undo, 9633280 } },
    };

    for (size_t i = 0; i < sets.size(); ++i)
    {
        s.manager->ImportAssociationsFromFile (juce::File()); // no file: nothing changes

        // Every listener is cleared with saving before a set is applied, so no bindings from an
        // earlier set leak into the next seed.
        for (auto* c : { &s.start, &s.undo, &s.shared1, &s.shared2 })
            s.manager->RemoveAllCommandAssociations (c, true);
        for (auto* v : { &s.volume, &s.pan })
            s.manager->RemoveAllControlChangeAssociations (v, true);
        for (auto* t : { &s.mute, &s.solo })
            s.manager->RemoveAllToggleAssociations (t, true);

        for (auto [listener, key] : sets[i])
        {
            // The listener's kind picks the assignment call. Refusals are not checked, so a seed
            // holds whatever the manager accepted.
            if (auto* c = dynamic_cast<CommandListener*> (listener))
                s.manager->TryAssignCommandKey (key, c);
            else if (auto* v = dynamic_cast<ControlChangeListener*> (listener))
                s.manager->TryAssignControlChangeKey (key, v);
            else if (auto* t = dynamic_cast<ToggleListener*> (listener))
                s.manager->TryAssignToggleKey (key, t);
        }

        s.manager->ExportAssociationsToFile (directory.getChildFile ("seed" + juce::String ((int) i) + ".midimap"));
    }

    // An export with its binding nested 100,000 deep (684 KB, under the size cap): the
    // framework's recursive parser ran out of stack on it.
    const auto exported = directory.getChildFile ("seed1.midimap").loadFileAsString();
    // The inner search finds the declaration's end, the middle one finds the root's opening tag,
    // and the outer one finds the next tag after it; the nested elements are inserted there.
    const auto firstChild = exported.indexOf (exported.indexOf (exported.indexOf ("?>"), "<") + 1, "<");
    directory.getChildFile ("deep.midimap")
        .replaceWithText (exported.substring (0, firstChild) + juce::String::repeatedString ("<A>", 100000) +
                          juce::String::repeatedString ("</A>", 100000) + exported.substring (firstChild));
}
} // namespace

// With --write-seeds=DIR the seeds go to DIR, skipping the 14-character prefix, and the process
// exits before any fuzzing. Otherwise the shared setup is built and its folder created.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
    {
        if (std::strncmp ((*argv)[i], "--write-seeds=", 14) == 0)
        {
            WriteSeeds (juce::File ((*argv)[i] + 14));
            std::exit (0);
        }
    }

    GetSetup().folder.createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& s = GetSetup();
    const auto input = s.folder.getChildFile ("input.midimap");
    const auto exported = s.folder.getChildFile ("exported.midimap");

    // The input is written to a file because the import reads files. Valid UTF-8 input is also
    // handed straight to ParseKeyList, whose result is discarded, so that parser runs on the raw
    // text too.
    input.replaceWithData (data, size);
    if (Work::SafeXml::IsValidUtf8 (data, size))
        AssociationsXml::ParseKeyList (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));

    const auto first = s.manager->ImportAssociationsFromFile (input);

    // Every import is checked, including ones that fail, and an invalid key traps, which libFuzzer
    // reports as a crash.
    if (!s.AllBoundKeysValid())
        __builtin_trap();

    // Only a successful import goes on to the round trip.
    if (first.outcome != MidiGuiManager::ImportResult::imported)
        return 0;

    const auto bound = s.Bindings();

    // Round trip: exporting what was bound and importing it again must succeed with no errors and
    // leave every listener's key text unchanged.
    if (!s.manager->ExportAssociationsToFile (exported))
        __builtin_trap();

    const auto second = s.manager->ImportAssociationsFromFile (exported);

    if (second.outcome != MidiGuiManager::ImportResult::imported || second.errors.isNotEmpty() || s.Bindings() != bound)
        __builtin_trap();

    return 0;
}
