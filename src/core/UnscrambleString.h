#pragma once

#include <cstdint>

namespace Work
{
/**
    Turns a stored text back into a zero-terminated text, in place.

    A text of L bytes (L <= 255) is stored as L + 2 bytes: b[0] = s (any value),
    b[1] = s + L + 51 and b[k + 2] = b[k + 1] + c[k] + 51, all mod 256. Afterwards
    the array starts with the text, followed by a zero at b[L].

    Works only on the caller's array, so any thread may call it. It lives in a
    translation unit of its own and is never inlined: the optimiser must not see a
    constant array being unscrambled and fold the plain text back into the program.
    owner is not used; nothing happens when bytes is null.
*/
void UnscrambleString (void* owner, uint8_t* bytes) noexcept;
} // namespace Work
