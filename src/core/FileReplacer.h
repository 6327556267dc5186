#pragma once

#include <juce_core/juce_core.h>

/**
    Replaces a file's contents in one step: the new contents go into a new file beside
    it, which is flushed to the disk and then renamed over the old one, so that a crash
    or a full disk leaves the old file or the new one, never a cut one.

    The new file takes the mode and, where the process may give it, the owner of the
    file it replaces. A file that did not exist is made readable and writable by the
    user only, and folders missing on its path are made for the user only.
*/
namespace Work::FileReplacer
{
/** 0 once the file holds the data; else the errno of the step that failed, and the old
    file is as it was. */
int Replace (const juce::File& file, const void* data, size_t size);
} // namespace Work::FileReplacer
