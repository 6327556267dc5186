/*
 * Decodes one UTF-8 character at a time with a strict check. On this it builds validation,
 * conversion to juce::String for valid bytes only, and a display form that keeps valid characters
 * and writes every other byte in hex.
 */
#include "core/SystemText.h"

#include <cstdint>

namespace Work::SystemText
{
namespace
{
/** The length of the valid character that starts bytes, or 0 when none does. */
size_t ValidCharacterLength (std::string_view bytes) noexcept
{
    const auto byte = [&bytes] (size_t i) { return (uint32_t) (uint8_t) bytes[i]; };
    const uint32_t lead = byte (0);

    // A NUL byte counts as invalid, so embedded zeros are rejected.
    if (lead == 0)
        return 0;

    if (lead < 0x80)
        return 1;

    // Lead bytes 0x80-0xBF and 0xF8-0xFF give zero extra bytes and are rejected. A sequence
    // needing more bytes than remain is also rejected.
    const size_t extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;

    if (extra == 0 || bytes.size() <= extra)
        return 0;

    // The mask keeps the lead's payload bits: 5 for two bytes, 4 for three, 3 for four.
    uint32_t code = lead & (0x3Fu >> extra);

    for (size_t k = 1; k <= extra; ++k)
    {
        if ((byte (k) & 0xC0) != 0x80)
            return 0;

        code = (code << 6) | (byte (k) & 0x3Fu);
    }

    static constexpr uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

    // Overlong forms decode below the smallest code point for their length. For example, C0 80
    // gives 0, which is under 0x80.
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;

    return extra + 1;
}
} // namespace

bool IsValid (std::string_view bytes) noexcept
{
    for (size_t i = 0; i < bytes.size();)
    {
        const auto length = ValidCharacterLength (bytes.substr (i));

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

std::optional<juce::String> ToText (std::string_view bytes)
{
    if (!IsValid (bytes))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

std::optional<juce::String> ToText (const char* bytes)
{
    return bytes != nullptr ? ToText (std::string_view (bytes)) : juce::String();
}

juce::String Escaped (std::string_view bytes)
{
    std::string shown;

    for (size_t i = 0; i < bytes.size();)
    {
        const auto length = ValidCharacterLength (bytes.substr (i));

        if (length == 1 && bytes[i] == '\\')
            shown += "\\\\";
        else if (length > 0)
            shown.append (bytes.substr (i, length));
        else
            shown += juce::String::formatted ("\\x%02X", (unsigned) (uint8_t) bytes[i]).toStdString();

        // An invalid byte advances just one position, so each bad byte gets its own \xHH and
        // decoding resumes at the next byte.
        i += length > 0 ? length : 1;
    }

    return juce::String::fromUTF8 (shown.data(), (int) shown.size());
}
} // namespace Work::SystemText
