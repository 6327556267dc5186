#pragma once

#include "core/ByteTools.h"
#include "core/UnscrambleString.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace Work
{
/**
    One of the program's own texts (titles, labels, messages, settings keys, XML tag
    and attribute names), kept only in scrambled form in the program and turned into
    text at the moment of use by UnscrambleString.

    A subsystem defines each of its texts in its own source file, scrambled while
    compiling, with the maximum length that its owner gives for it:

        static constexpr auto noMainLoopText = Work::ScrambleText<54> ("...");

    ScrambleText is evaluated by the compiler only, so the plain text never reaches
    the program. A text longer than its maximum, or longer than 255 bytes, fails to
    compile. Lengths count UTF-8 bytes, so a text with non-ASCII characters has a
    little less room than its maximum number of characters.

    On the message thread the text is used as a juce::String:

        label.setText (noMainLoopText.ToString(), juce::dontSendNotification);

    On the audio or MIDI thread, where no juce::String may be built (that allocates),
    unscramble into a buffer on the caller's stack instead:

        char text[noMainLoopText.storedSize];
        PostTextMessage (noMainLoopText.UnscrambleInto (text));
*/
template <int textLength>
struct ScrambledText
{
    static_assert (textLength >= 0 && textLength <= 255, "a stored text holds at most 255 bytes");

    /** Length of the text in bytes, without a terminator. */
    static constexpr int length = textLength;

    /** Bytes of the stored form; a buffer for UnscrambleInto needs at least this many. */
    static constexpr int storedSize = textLength + 2;

    uint8_t stored[storedSize];

    /** The text as a juce::String. Message thread (allocates). */
    juce::String ToString() const;

    /** Unscrambles into the caller's buffer without allocating and returns it as a
        zero-terminated UTF-8 text. Any thread. */
    template <size_t bufferSize>
    const char* UnscrambleInto (char (&buffer)[bufferSize]) const noexcept
    {
        static_assert (bufferSize >= (size_t) storedSize, "the buffer needs room for the stored bytes");
        CopyBytes (buffer, stored, (uint32_t) storedSize);
        UnscrambleString (nullptr, reinterpret_cast<uint8_t*> (buffer));
        return buffer;
    }
};

/** Unscrambles a copy of a stored text into a juce::String (used by ScrambledText). */
juce::String UnscrambleToString (const uint8_t* stored, int storedSize);

template <int textLength>
juce::String ScrambledText<textLength>::ToString() const
{
    return UnscrambleToString (stored, storedSize);
}

/** Scrambles a text while compiling; maxLength is the longest the text may be. */
template <int maxLength, size_t literalSize>
consteval ScrambledText<(int) literalSize - 1> ScrambleText (const char (&text)[literalSize])
{
    constexpr int length = (int) literalSize - 1;
    static_assert (length <= maxLength, "the text is longer than its maximum length");

    // The first byte may be anything; derive it from the text so texts differ from the start.
    uint8_t seed = 0x5a;
    for (int i = 0; i < length; ++i)
        seed = (uint8_t) (seed * 31 + (uint8_t) text[i]);

    ScrambledText<length> result {};
    result.stored[0] = seed;
    result.stored[1] = (uint8_t) (seed + length + 51);

    for (int i = 0; i < length; ++i)
        result.stored[i + 2] = (uint8_t) (result.stored[i + 1] + (uint8_t) text[i] + 51);

    return result;
}
} // namespace Work
