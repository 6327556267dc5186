#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The names in a folder as the system lists them (readdir), each through the one
    conversion of system text (SystemText): the framework's own listing makes a
    juce::String of every raw name, so a name that is not valid text would reach it.
    Such a name is kept here in its escaped form, marked as not text: it can be shown,
    and never taken for a file of another name.
*/
namespace Work::FolderListing
{
struct Entry
{
    juce::String name; ///< the name; its escaped form when it is not valid text
    bool isText = true;
    bool isFolder = false; ///< a folder, or a link to one
    bool isHidden = false; ///< a name that starts with a dot
};

/** The entries of the folder except "." and "..", in the system's order; errno in
    error (and no entries) when it cannot be listed. */
std::vector<Entry> List (const juce::String& folder, int& error);
} // namespace Work::FolderListing
