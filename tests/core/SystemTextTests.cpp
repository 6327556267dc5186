// The one conversion of system text: which bytes are text, and how the others show.

#include "core/SystemText.h"

#include <gtest/gtest.h>

#include <string>

namespace Work
{
namespace
{
TEST (SystemTextTest, OnlyStrictlyValidUtf8BecomesTextAndEveryOtherByteShowsEscaped)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool valid;
        const char* shown; ///< the escaped form, as UTF-8
    };

    const Case cases[] = {
        { "ASCII", "bindings.midimap", true, "bindings.midimap" },
        { "empty", "", true, "" },
        { "two, three and four bytes", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", true,
          "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E" },
        { "the highest code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF" },
        { "a backslash", "a\\b", true, "a\\\\b" },
        // The framework's own check lets the next two through.
        { "overlong '/'", "g\xC0\xAF.midimap", false, "g\\xC0\\xAF.midimap" },
        { "overlong NUL", "u\xC0\x80tail", false, "u\\xC0\\x80tail" },
        { "overlong in three bytes", "\xE0\x80\x80", false, "\\xE0\\x80\\x80" },
        { "overlong in four bytes", "\xF0\x80\x80\xAF", false, "\\xF0\\x80\\x80\\xAF" },
        { "a lone surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80" },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80" },
        { "FF FE", "c\xFF\xFE.midimap", false, "c\\xFF\\xFE.midimap" },
        { "cut off at the end", "x\xE2\x82", false, "x\\xE2\\x82" },
        { "cut off by an ASCII byte", "\xE2\x82x", false, "\\xE2\\x82x" },
        { "a lone continuation byte", "a\x80", false, "a\\x80" },
        { "valid text around bytes that are not", "\xC3\xA9\xC0\xAF\xC3\xA9", false, "\xC3\xA9\\xC0\\xAF\xC3\xA9" },
        { "a NUL inside", std::string ("a\0b", 3), false, "a\\x00b" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SystemText::IsValid (c.bytes), c.valid);

        const auto text = SystemText::ToText (c.bytes);
        ASSERT_EQ (text.has_value(), c.valid);

        if (text)
        {
            EXPECT_EQ (text->toStdString(), c.bytes);
        }

        const auto shown = SystemText::Escaped (c.bytes);
        EXPECT_EQ (shown.toStdString(), c.shown);
        EXPECT_TRUE (SystemText::IsValid (shown.toStdString()));
    }

    // A variable that is not set reads as empty text.
    EXPECT_EQ (SystemText::ToText (static_cast<const char*> (nullptr)), juce::String());
}

TEST (SystemTextTest, TheEscapedFormsOfDifferentBytesDiffer)
{
    // Shown side by side in a list, two names never look the same.
    const std::string names[] = { "b\xC0\xAF", "b\\xC0\\xAF", "b\\\xC0\xAF", "b/", "b\xC0", "b\xC0\xAF\xC0\xAF" };

    for (const auto& a : names)
        for (const auto& b : names)
            if (a != b)
            {
                EXPECT_NE (SystemText::Escaped (a), SystemText::Escaped (b)) << a << " / " << b;
            }
}
} // namespace
} // namespace Work
