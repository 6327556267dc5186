#pragma once

#include <juce_core/juce_core.h>

/**
    Replaces a file's contents in one step: the new contents go into a new file beside
    it, which is flushed to the disk and then renamed over the old one, and the folder
    is flushed after the rename, so that a crash, a power cut or a full disk leaves the
    old file or the new one, never a cut one.

    The new file takes the mode, the access control list and, where the process may
    give it, the owner of the file it replaces. A file that did not exist is made
    readable and writable by the user only, and folders missing on its path are made
    for the user only (each flushed into the folder that holds it).

    A replacement cut off by a kill leaves its new file behind, under the file's name
    with ".saving-" and six letters or digits added; every replacement, and
    RemoveLeftovers, removes the user's plain files of exactly that pattern.
*/
namespace Work::FileReplacer
{
struct Outcome
{
    int error = 0;         ///< the errno of the step that failed; 0 when none did
    bool replaced = false; ///< whether the file holds the new data
};

/** Replaced, with error 0, once the file holds the data and the system has confirmed
    that it reached the disk. A step before the rename that fails leaves the old file
    as it was (not replaced). When only the flush of the folder after the rename fails,
    the file holds the new data (replaced), but a crash before the system writes the
    folder may still bring the old file back. */
Outcome Replace (const juce::File& file, const void* data, size_t size);

/** Makes the folder and those missing above it, for the user only, each flushed into
    the folder that holds it; 0 when they exist then, else the errno of the step that
    failed (ENOTDIR when a file stands in the way). The name is taken as written: a
    ".." in it is the system's. */
int MakeFolders (const juce::String& folder);

/** Removes what replacements of the file that were cut off left in its folder. */
void RemoveLeftovers (const juce::File& file);

/** What flushes a file or a folder to the disk, fsync: a test may put its own here to
    watch the flushes or make them fail. */
extern int (*flushToDisk) (int handle);
} // namespace Work::FileReplacer
