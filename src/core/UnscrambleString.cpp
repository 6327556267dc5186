/*
 * Reverses the stored form in place, taking the length from the first two bytes.
 */
#include "core/UnscrambleString.h"

namespace Work
{
__attribute__ ((noinline)) void UnscrambleString (void*, uint8_t* bytes) noexcept
{
    if (bytes == nullptr)
        return;

    const int length = (uint8_t) (bytes[1] - bytes[0] - 51);
    uint8_t previous = bytes[1];

    for (int i = 0; i < length; ++i)
    {
        const uint8_t current = bytes[i + 2];
        // Writes trail the reads by two bytes, so no unread byte is overwritten.
        bytes[i] = (uint8_t) (current - previous - 51);
        previous = current;
    }

    bytes[length] = 0;
}
} // namespace Work
