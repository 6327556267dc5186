/*
 * Tests how string constants are scrambled. ScrambleText<N> builds a stored byte array at compile
 * time, ToString and UnscrambleInto restore the text from it, and UnscrambleString decodes stored
 * bytes in place. The local scramble writes the expected stored form without using the program's
 * scrambler, so both directions are checked against an independent encoder. The last test reads
 * the running executable and requires that the plain marker does not appear anywhere in it.
 */
#include "core/ScrambledText.h"
#include "core/UnscrambleString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Work;

namespace
{
/** The stored form written out independently of the program's scrambler. */
std::vector<uint8_t> scramble (const std::string& text, uint8_t seed)
{
    // The first byte is the seed, the second is seed + length + 51, and each later byte is the
    // previous byte + character + 51, all modulo 256. For example, "a" with seed 0 gives {0, 52,
    // 200}, and the stored size is length + 2.
    std::vector<uint8_t> bytes { seed, (uint8_t) (seed + text.size() + 51) };

    for (unsigned char c : text)
        bytes.push_back ((uint8_t) (bytes.back() + c + 51));

    return bytes;
}

constexpr auto greeting = ScrambleText<12> ("Hello, loops");
constexpr auto empty = ScrambleText<0> ("");
constexpr auto accented = ScrambleText<8> ("Grüße");
} // namespace

TEST (UnscrambleString, RoundTripsEveryStartByte)
{
    const std::string texts[] = { "", "a", std::string (255, 'z'), "Grüße, Zoë", "line\nbreak 0123" };

    for (const auto& text : texts)
    {
        for (int seed = 0; seed < 256; ++seed)
        {
            auto bytes = scramble (text, (uint8_t) seed);
            // Decoding happens in place, and the text plus its terminator end up at the front of
            // the stored bytes.
            UnscrambleString (nullptr, bytes.data());

            ASSERT_EQ (std::string ((const char*) bytes.data()), text) << "seed " << seed;
            // Running all 256 seeds makes every sum wrap past 255 somewhere, and the terminator
            // must land exactly at index length.
            ASSERT_EQ (bytes[text.size()], 0) << "seed " << seed;
        }
    }
}

// A null source must return without touching memory.
TEST (UnscrambleString, NullDoesNothing) { UnscrambleString (nullptr, nullptr); }

TEST (ScrambledText, StoresTheSchemeAndUnscramblesBothWays)
{
    EXPECT_EQ (greeting.length, 12);
    EXPECT_EQ (greeting.storedSize, 14);

    const auto expected = scramble ("Hello, loops", greeting.stored[0]);
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), greeting.stored));

    EXPECT_EQ (greeting.ToString(), juce::String ("Hello, loops"));
    EXPECT_EQ (empty.ToString(), juce::String());
    EXPECT_EQ (accented.ToString(), juce::String::fromUTF8 ("Grüße"));

    // storedSize is length + 2, which leaves room for the text and its terminator.
    char buffer[greeting.storedSize];
    EXPECT_STREQ (greeting.UnscrambleInto (buffer), "Hello, loops");
    EXPECT_EQ (buffer[12], 0);

    char large[64];
    std::fill (std::begin (large), std::end (large), '#');
    EXPECT_STREQ (accented.UnscrambleInto (large), "Grüße");
    // The large buffer shows that UnscrambleInto writes no more than storedSize bytes.
    EXPECT_EQ (large[accented.storedSize], '#') << "wrote past the stored bytes";

    // The stored constant itself is never changed.
    EXPECT_EQ (greeting.ToString(), juce::String ("Hello, loops"));
}

TEST (ScrambledText, PlainTextDoesNotReachTheProgram)
{
    static constexpr auto secret = ScrambleText<40> ("Quietly scrambled marker text 4711");

    // Spelled backwards here so that this test's own expectation is not the marker.
    std::string marker = "1174 txet rekram delbmarcs ylteiuQ";
    // Reversing at run time keeps the marker's spelling out of the binary, so only a leak from
    // ScrambleText could put it there.
    std::reverse (marker.begin(), marker.end());

    char buffer[secret.storedSize];
    ASSERT_EQ (std::string (secret.UnscrambleInto (buffer)), marker);

    // This Linux path opens the running test binary itself.
    std::ifstream program ("/proc/self/exe", std::ios::binary);
    ASSERT_TRUE (program.good());
    const std::string image ((std::istreambuf_iterator<char> (program)), std::istreambuf_iterator<char>());
    EXPECT_EQ (image.find (marker), std::string::npos);
}
