#pragma once

#include <juce_core/juce_core.h>

/**
    Finds the file that the system opens for a name, by walking the name one part at a
    time as the system does, never by its text: each part is looked up by the system
    in the folder reached so far (openat without following, readlinkat), with the
    user's permissions, so a ".." is the system's own, taken only where the user may
    search the folder it climbs out of. A link is read and its target walked in its
    place (a relative one from the folder that holds the link), so a ".." climbs out
    of where the link really is; a ".." or "." is taken only after a folder that
    exists, and a part after a file that is no folder is refused. No more links are
    followed, in the folders and at the end together, than the system follows.

    The name is walked as it is written: a ".." in it is the system's, never cut away
    by its text as juce::File does, so the name is given as text.

    The name at the end need not exist, nor the folders before it when every part
    after the first missing one is a plain name: a save makes them. Wherever the
    system would refuse the name, the error it would give is returned instead: ENOENT
    for a "." or ".." (or a trailing slash) after a missing part, ENOTDIR for any
    part after a file that is no folder, ELOOP for a chain too long or a loop, or the
    errno of looking a part up (EACCES for a folder the user may not search...), and
    EILSEQ where a link's target leads to a name that is not valid text.
*/
namespace Work::LinkResolver
{
/** The most links the system follows for one name (MAXSYMLINKS of Linux). */
constexpr int maxHops = 40;

struct Result
{
    juce::File file; ///< the file opened for the name; the name itself on error
    int error = 0;   ///< what the system would answer when it refuses the name, else 0
};

/** An absolute name, walked as it is written. */
Result Resolve (const juce::String& name);
Result Resolve (const juce::File& named);
} // namespace Work::LinkResolver
