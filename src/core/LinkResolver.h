#pragma once

#include <juce_core/juce_core.h>

/**
    Follows a chain of symbolic links to the name it ends at, as the system does when
    it opens the first name: hop by hop, each relative target taken against the real
    folder that holds the link (that folder's own links followed first, so a ".."
    in a target climbs out of where the link really is), and no more hops than the
    system follows.

    The name at the end need not exist: a link to a file that is not there yet names
    the file that a save makes. A chain that the system does not follow to its end
    (too long, or a loop) is refused with ELOOP, as opening the name would be.
*/
namespace Work::LinkResolver
{
/** The most links the system follows for one name (MAXSYMLINKS of Linux). */
constexpr int maxHops = 40;

struct Result
{
    juce::File file; ///< where the chain ends; the name itself when it is no link or on error
    int error = 0;   ///< ELOOP (or the errno of reading a link) when the chain cannot be followed
};

Result Resolve (const juce::File& named);
} // namespace Work::LinkResolver
