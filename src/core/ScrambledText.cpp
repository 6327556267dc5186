/*
 * Builds a juce::String from a stored text by unscrambling a stack copy, so the caller's stored
 * bytes stay unchanged.
 */
#include "core/ScrambledText.h"

namespace Work
{
juce::String UnscrambleToString (const uint8_t* stored, int storedSize)
{
    constexpr int largestStoredSize = 255 + 2;
    jassert (storedSize >= 2 && storedSize <= largestStoredSize);

    // Sizes outside 2 to 257 bytes return empty text, so the copy cannot overrun the buffer.
    if (stored == nullptr || storedSize < 2 || storedSize > largestStoredSize)
        return {};

    uint8_t buffer[largestStoredSize];
    CopyBytes (buffer, stored, (uint32_t) storedSize);
    UnscrambleString (nullptr, buffer);
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (buffer));
}
} // namespace Work
