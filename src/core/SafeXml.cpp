/*
 * Reads XML from a file or from text only after a byte scan has refused what the parser is never
 * given: more than maxBytes, text that is not UTF-8, a document type or entity declaration, an
 * incomplete or invalid reference, a processing instruction after the leading XML declaration, or
 * elements nested deeper than maxDepth. ReadFile checks the name and then the open handle for a
 * regular file, reads at most one byte past the limit, drops a UTF-8 byte order mark and hands the
 * bytes to ReadText, which runs CheckText before juce::parseXML. Parse does the same for text
 * already in a juce::String, and Describe turns each Problem, with its errno where one applies,
 * into a sentence.
 */
#include "core/SafeXml.h"

#include "core/ScrambledText.h"
#include "core/SystemText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Work::SafeXml
{
namespace
{
// Messages are held as ScrambleText constants and made into juce::String only by ToString, in
// Describe.
constexpr auto missingText = ScrambleText<64> ("The file does not exist.");
constexpr auto pipeText = ScrambleText<64> ("It is a named pipe, not a file.");
constexpr auto folderText = ScrambleText<64> ("It is a folder, not a file.");
constexpr auto specialText = ScrambleText<64> ("It is a device or another special file, not a regular file.");
constexpr auto cannotOpenText = ScrambleText<32> ("It cannot be opened: ");
constexpr auto cannotReadText = ScrambleText<32> ("It cannot be read: ");
constexpr auto tooBigStart = ScrambleText<32> ("It is larger than ");
constexpr auto tooBigEnd = ScrambleText<8> (" MB.");
constexpr auto notUtf8Text = ScrambleText<64> ("It is not UTF-8 text.");
constexpr auto declarationText = ScrambleText<96> ("It declares a document type or entities, which are never read.");
constexpr auto tooDeepStart = ScrambleText<48> ("Its elements are nested more than ");
constexpr auto tooDeepEnd = ScrambleText<16> (" levels deep.");
constexpr auto notXmlText = ScrambleText<64> ("It is not a well-formed XML document.");
constexpr auto sentenceEnd = ScrambleText<1> (".");

// Only the four XML whitespace characters count; a form feed or vertical tab is not space here.
bool IsSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/** Name characters as the parser takes them; every non-ASCII byte counts, which can
    only make the scan below stricter than the parser. */
bool IsNameByte (char c) noexcept
{
    // Cast first, so that a byte of 0x80 or above compares as large rather than as a negative
    // char.
    const auto u = (unsigned char) c;
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
           u == ':' || u == '.' || u >= 0x80;
}

bool StartsWith (const char* p, const char* end, const char* word, bool ignoreCase = false) noexcept
{
    // Each step checks p against end before reading, so a word running past the end fails instead
    // of reading beyond the data. With ignoreCase, OR-ing 0x20 folds ASCII upper case onto lower
    // case, so "<!doctype" matches "<!DOCTYPE".
    for (; *word != 0; ++p, ++word)
        if (p == end || (ignoreCase ? (*p | 0x20) != (*word | 0x20) : *p != *word))
            return false;

    return true;
}

/** Where word starts in [p, end), or null. */
const char* Find (const char* p, const char* end, const char* word, bool ignoreCase = false) noexcept
{
    // A plain scan from each position, so the cost grows with the data size times the word length.
    for (; p != end; ++p)
        if (StartsWith (p, end, word, ignoreCase))
            return p;

    return nullptr;
}

bool IsDigit (char c, bool hex) noexcept
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

/** Whether every '&' starts one of the five predefined entities or a complete character
    reference of a valid code point. */
bool ReferencesAreComplete (const char* p, const char* end) noexcept
{
    // The names include the closing semicolon, so "&amp" without one is refused.
    static const char* const named[] = { "amp;", "quot;", "apos;", "lt;", "gt;" };

    // Each pass jumps to the next '&', and p then moves one past it, so the search always
    // advances.
    while ((p = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)))) != nullptr)
    {
        ++p;

        // An '&' at the very end, or one not followed by '#', must start one of the named
        // entities; anything else, such as "&nbsp;", makes the text not XML.
        if (p == end || *p != '#')
        {
            bool known = false;

            for (auto* name : named)
                known = known || StartsWith (p, end, name);

            if (!known)
                return false;

            continue;
        }

        // Example: "&#x41;" sets hex, skips "#x", reads the digits 4 and 1 into code 0x41 and
        // stops on ';', which passes.
        const bool hex = p + 1 != end && (p[1] == 'x' || p[1] == 'X');
        p += hex ? 2 : 1;
        int64_t code = 0;
        int digits = 0;

        // The loop may take a ninth digit, which the test below refuses, so code stays well within
        // int64_t; any reference of more than eight digits is refused.
        for (; p != end && IsDigit (*p, hex) && digits <= 8; ++p, ++digits)
            code = code * (hex ? 16 : 10) + (*p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10);

        // Refused: no digits ("&#;"), no closing ';', the code point 0, anything above 0x10FFFF,
        // and the surrogate range 0xD800 to 0xDFFF.
        if (digits == 0 || digits > 8 || p == end || *p != ';' || code == 0 || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }

    return true;
}

/** Processing instructions are refused everywhere but in the leading XML declaration. */
bool HasLateProcessingInstruction (const char* p, const char* end) noexcept
{
    // Leading whitespace is skipped, so a declaration after blank lines is still taken as the
    // leading one.
    while (p != end && IsSpace (*p))
        ++p;

    // An XML declaration without its closing "?>" counts as a late processing instruction, so the
    // text is refused.
    if (StartsWith (p, end, "<?xml"))
    {
        p = Find (p, end, "?>");

        if (p == nullptr)
            return true;

        p += 2;
    }

    // Any "<?" after this point refuses the text, including one inside a comment or CDATA section.
    return Find (p, end, "<?") != nullptr;
}

const char* SkipPast (const char* p, const char* end, const char* word) noexcept
{
    // Null when the word is missing, which the nesting scan reports as markup left open.
    p = Find (p, end, word);
    return p != nullptr ? p + std::strlen (word) : nullptr;
}

/** The attributes of a start tag up to its '>' or "/>"; null when the tag is not one
    the scan follows. Sets opens when the element has content. */
const char* SkipAttributes (const char* p, const char* end, bool& opens) noexcept
{
    for (;;)
    {
        while (p != end && IsSpace (*p))
            ++p;

        if (p == end)
            return nullptr;

        // A '>' opens an element with content; "/>" ends an empty one, which the depth does not
        // count.
        if (*p == '>' || StartsWith (p, end, "/>"))
        {
            opens = *p == '>';
            return p + (opens ? 1 : 2);
        }

        // Anything but a name here, such as a stray quote or '<', is markup the scan does not
        // follow.
        if (!IsNameByte (*p))
            return nullptr;

        while (p != end && IsNameByte (*p))
            ++p;

        while (p != end && IsSpace (*p))
            ++p;

        // Every attribute needs '=' and a quoted value; a bare attribute name is refused.
        if (p == end || *p++ != '=')
            return nullptr;

        while (p != end && IsSpace (*p))
            ++p;

        if (p == end || (*p != '"' && *p != '\''))
            return nullptr;

        // The value runs to the next copy of its own quote character, so a '>' or the other quote
        // inside it is skipped over, as in title="a>b".
        p = static_cast<const char*> (std::memchr (p + 1, *p, (size_t) (end - p - 1)));

        if (p == nullptr)
            return nullptr;

        ++p;
    }
}

/** Follows the markup without recursing and fails when elements nest deeper than
    maxDepth. Markup it does not follow counts as not XML, so it never counts less deep
    than the parser would go. */
Problem CheckNesting (const char* p, const char* end) noexcept
{
    int depth = 0;

    while (p != nullptr && (p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr)
    {
        // Comments, CDATA sections and processing instructions are skipped whole, so a tag inside
        // them never changes the depth. A closing tag with no open element makes depth negative
        // and p null, which is reported as not XML.
        if (StartsWith (p, end, "<!--"))
            p = SkipPast (p + 4, end, "-->");
        else if (StartsWith (p, end, "<![CDATA["))
            p = SkipPast (p + 9, end, "]]>");
        else if (StartsWith (p, end, "<?"))
            p = SkipPast (p + 2, end, "?>");
        else if (StartsWith (p, end, "</"))
            p = --depth < 0 ? nullptr : SkipPast (p + 2, end, ">");
        else
        {
            // Otherwise a start tag: optional whitespace, a name, then attributes. Example:
            // "<a><b/></a>" takes depth to 1 at <a>, leaves it there for <b/>, and brings it back
            // to 0 at </a>.
            ++p;

            while (p != end && IsSpace (*p))
                ++p;

            if (p == end || !IsNameByte (*p))
                return Problem::notXml;

            while (p != end && IsNameByte (*p))
                ++p;

            bool opens = false;
            p = SkipAttributes (p, end, opens);

            // The check runs as the depth rises, so the scan stops at the first element deeper
            // than maxDepth.
            if (opens && ++depth > maxDepth)
                return Problem::tooDeep;
        }

        // A null p here is a comment, section, tag or attribute left open before the end.
        if (p == nullptr)
            return Problem::notXml;
    }

    return Problem::none;
}

Problem KindOf (mode_t mode) noexcept
{
    // Callers pass only modes that are not regular files, so anything but a pipe or a folder is
    // reported as special.
    return S_ISFIFO (mode) ? Problem::pipe : S_ISDIR (mode) ? Problem::folder : Problem::special;
}

// Closes the descriptor whichever way ReadFile returns; a negative fd, from a failed open, is left
// alone.
struct ScopedDescriptor
{
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    int fd;
};

// No element, the problem, and the errno where a system call failed, else 0.
ReadResult Failed (Problem problem, int error = 0) { return { nullptr, problem, error }; }
} // namespace

bool IsReadFailure (Problem problem) noexcept
{
    // True for the problems of reaching or reading the file; the rest are about its contents.
    switch (problem)
    {
        case Problem::missing:
        case Problem::pipe:
        case Problem::folder:
        case Problem::special:
        case Problem::cannotOpen:
        case Problem::cannotRead:
            return true;
        default:
            return false;
    }
}

juce::String Describe (Problem problem, int error)
{
    // The errno's text, closed with a full stop, follows the cannotOpen and cannotRead messages.
    const auto errorText = juce::String (std::strerror (error)) + sentenceEnd.ToString();

    switch (problem)
    {
        case Problem::none:
            return {};
        case Problem::missing:
            return missingText.ToString();
        case Problem::pipe:
            return pipeText.ToString();
        case Problem::folder:
            return folderText.ToString();
        case Problem::special:
            return specialText.ToString();
        case Problem::cannotOpen:
            return cannotOpenText.ToString() + errorText;
        case Problem::cannotRead:
            return cannotReadText.ToString() + errorText;
        case Problem::tooBig:
            // maxBytes shifted right by 20 gives its size in whole mebibytes, rounded down.
            return tooBigStart.ToString() + juce::String (maxBytes >> 20) + tooBigEnd.ToString();
        case Problem::notUtf8:
            return notUtf8Text.ToString();
        case Problem::declaration:
            return declarationText.ToString();
        case Problem::tooDeep:
            return tooDeepStart.ToString() + juce::String (maxDepth) + tooDeepEnd.ToString();
        case Problem::notXml:
            break;
    }

    // notXml, and any value outside the listed cases, ends in the not-XML message.
    return notXmlText.ToString();
}

bool IsValidUtf8 (const void* data, size_t size) noexcept
{
    return SystemText::IsValid ({ static_cast<const char*> (data), size });
}

Problem CheckText (const char* text, size_t size)
{
    const char* end = text + size;

    // The size check comes first, so no scan ever runs over more than maxBytes bytes.
    if (size > (size_t) maxBytes)
        return Problem::tooBig;

    // Nothing else looks at the bytes before they are known to be well-formed UTF-8.
    if (!IsValidUtf8 (text, size))
        return Problem::notUtf8;

    // Case-insensitive, so "<!doctype" is refused as well; the words are looked for anywhere,
    // comments included.
    if (Find (text, end, "<!DOCTYPE", true) != nullptr || Find (text, end, "<!ENTITY", true) != nullptr)
        return Problem::declaration;

    // A bad reference or a late processing instruction counts as not XML, before the nesting is
    // looked at.
    if (!ReferencesAreComplete (text, end) || HasLateProcessingInstruction (text, end))
        return Problem::notXml;

    return CheckNesting (text, end);
}

std::unique_ptr<juce::XmlElement> Parse (const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    // The UTF-8 form is checked up to its first zero byte, and juce::parseXML is called only when
    // the check finds no problem.
    return CheckText (raw, std::strlen (raw)) == Problem::none ? juce::parseXML (text) : nullptr;
}

ReadResult ReadText (const char* text, size_t size)
{
    if (const auto problem = CheckText (text, size); problem != Problem::none)
        return Failed (problem);

    // Parsed from exactly size bytes; a null element from the parser, for text the scans let
    // through, is reported as not XML.
    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) size));
    return xml != nullptr ? ReadResult { std::move (xml), Problem::none, 0 } : Failed (Problem::notXml);
}

ReadResult ReadFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    // Filled first by stat on the name, then by fstat on the open handle.
    struct stat info
    {
    };

    // The name first, so that a device is never opened.
    if (::stat (path.c_str(), &info) != 0)
        return Failed (errno == ENOENT || errno == ENOTDIR ? Problem::missing : Problem::cannotOpen, errno);

    if (!S_ISREG (info.st_mode))
        return Failed (KindOf (info.st_mode));

    // Non-blocking, and the handle checked again: whatever took the name's place
    // meanwhile, the read below neither blocks nor reads a device.
    const ScopedDescriptor descriptor { ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };

    if (descriptor.fd < 0)
        return Failed (Problem::cannotOpen, errno);

    if (::fstat (descriptor.fd, &info) != 0)
        return Failed (Problem::cannotRead, errno);

    if (!S_ISREG (info.st_mode))
        return Failed (KindOf (info.st_mode));

    // The size from fstat is checked early; the read below still stops one byte past maxBytes,
    // since the file may grow after this.
    if (info.st_size > maxBytes)
        return Failed (Problem::tooBig);

    // One byte more than maxBytes, so a file that grew since fstat fills the buffer and is caught
    // as too big below. Example: with a limit of N bytes, reading N+1 bytes shows that the file is
    // larger.
    std::string bytes ((size_t) maxBytes + 1, '\0');
    size_t size = 0;

    while (size < bytes.size())
    {
        // Reads until the end of the file or until the buffer is full, retrying on EINTR.
        const auto got = ::read (descriptor.fd, bytes.data() + size, bytes.size() - size);

        if (got == 0)
            break;

        if (got < 0 && errno != EINTR)
            return Failed (Problem::cannotRead, errno);

        // A negative count from EINTR adds nothing.
        size += (size_t) std::max<ssize_t> (got, 0);
    }

    if (size > (size_t) maxBytes)
        return Failed (Problem::tooBig);

    const char* text = bytes.data();

    // A leading UTF-8 byte order mark is dropped, so neither the scans nor the parser see it.
    if (size >= 3 && std::memcmp (text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    return ReadText (text, size);
}
} // namespace Work::SafeXml
