#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The one way the program reads XML that comes from outside: the settings file, an
    imported bindings file, and texts stored in them that are parsed again later.

    The framework's parser is only handed text that it handles safely:
    - at most maxBytes of strictly well-formed UTF-8 (its strings read past the end of
      their buffers on malformed text, for example a sequence cut short at the end);
    - no DOCTYPE or ENTITY declaration anywhere (it follows external entities, also to
      pipes and devices, and expands nested entities without bound);
    - no processing instruction after the XML declaration (one followed by text loops
      it for ever) and no unfinished entity or character reference (it reads past the
      end of the text after one);
    - elements nested at most maxDepth deep, counted by a scan that does not recurse
      before the parser, which recurses once per level, sees the text;
    - from a string only, so nothing it reads can name another file.

    Files are opened without blocking and without following a name twice: the name is
    looked at first, so a device is never opened, then opened non-blocking and the
    opened handle checked again, so a FIFO put in its place cannot block the read.
*/
namespace Work::SafeXml
{
constexpr int maxBytes = 1 << 20;
constexpr int maxDepth = 32;

/** Why a text or a file was not read; none when it was. */
enum class Problem
{
    none,
    missing,     ///< no file of that name (nor a folder on its path)
    pipe,        ///< a named pipe (FIFO)
    folder,      ///< a folder
    special,     ///< a device, socket or other file that is not a regular one
    cannotOpen,  ///< opening failed (permissions, a link loop...); see error
    cannotRead,  ///< reading failed (an I/O error...); see error
    tooBig,      ///< more than maxBytes
    notUtf8,     ///< not strictly well-formed UTF-8, or a NUL byte
    declaration, ///< a DOCTYPE or ENTITY declaration
    tooDeep,     ///< elements nested more than maxDepth deep
    notXml       ///< not a well-formed document, or one the parser mishandles
};

/** Problems that say nothing about the contents: the file is left as it is. */
bool IsReadFailure (Problem problem) noexcept;

/** One sentence that says why, for a message to the user; error is the errno of
    cannotOpen and cannotRead. */
juce::String Describe (Problem problem, int error = 0);

struct ReadResult
{
    std::unique_ptr<juce::XmlElement> xml; ///< null unless problem is none
    Problem problem = Problem::none;
    int error = 0;

    juce::String Describe() const { return SafeXml::Describe (problem, error); }
};

/** Strictly well-formed UTF-8 without NUL bytes (no overlong forms, surrogates or code
    points above U+10FFFF). */
bool IsValidUtf8 (const void* data, size_t size) noexcept;

/** What keeps this text from being handed to the framework's parser; none when
    nothing does (the text may still not be a document). */
Problem CheckText (const char* text, size_t size);

/** The document element of a text that passes CheckText, or null. */
std::unique_ptr<juce::XmlElement> Parse (const juce::String& text);

/** Checks and parses a text as a file's contents are (without a byte-order mark). */
ReadResult ReadText (const char* text, size_t size);

/** Reads and parses a file as described above. A leading UTF-8 byte-order mark is
    skipped. */
ReadResult ReadFile (const juce::File& file);
} // namespace Work::SafeXml
