#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/**
    The one way in for text from the system: the environment, the password database,
    link targets, folder listings, the choosers' answers and the command line are bytes
    that the system never checks, while juce::String needs valid UTF-8 of its callers
    (it sizes a string for the decoded text and then copies the raw bytes, so an
    overlong form writes past the buffer). The framework's own check lets overlong
    forms and surrogates through; the check here is strict.

    Bytes that are not valid text are never turned into another name: there is no
    text for them, only an escaped form to show them by.
*/
namespace Work::SystemText
{
/** Strictly well-formed UTF-8 without NUL bytes: no overlong form, no surrogate, no
    code point above U+10FFFF, no sequence cut off. */
bool IsValid (std::string_view bytes) noexcept;

/** The bytes as text, or nothing when they are not valid text. */
std::optional<juce::String> ToText (std::string_view bytes);

/** A C string from the system as text: none (a variable that is not set) reads as
    empty text; nothing when the bytes are not valid text. */
std::optional<juce::String> ToText (const char* bytes);

/** The bytes for showing, valid text itself: every byte that is not part of a valid
    character is written as \xHH (a backslash as \\, so that the form is not taken
    for another name). */
juce::String Escaped (std::string_view bytes);
} // namespace Work::SystemText
