/*
 * Checks that each LooperText produces a distinct, printable text, and that the audio-callback
 * flag belongs to one thread and survives nested scopes.
 */
#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/LooperTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

using namespace Work;

TEST (LooperTexts, EveryTextUnscramblesToReadableAscii)
{
    // Walks the enum from 0 to AudioMemoryFull, so it relies on the values being contiguous there.
    for (int t = 0; t <= (int) LooperText::AudioMemoryFull; ++t)
    {
        char text[looperTextCapacity];
        // The 0x7F fill makes a missing terminator fail the strnlen check and an unwritten byte
        // fail the printable range.
        std::memset (text, 0x7F, sizeof (text));
        GetLooperText ((LooperText) t, text);

        const auto length = strnlen (text, sizeof (text));
        ASSERT_LT (length, sizeof (text));
        EXPECT_GT (length, 10u) << "text " << t;

        for (size_t i = 0; i < length; ++i)
            EXPECT_TRUE (text[i] >= 32 && text[i] < 127) << "text " << t << " byte " << i;
    }

    char text[looperTextCapacity];
    GetLooperText (LooperText::NothingToUndo, text);
    EXPECT_STREQ (text, "Nothing to undo");
}

TEST (LooperTexts, EveryRefusalSituationHasATextOfItsOwn)
{
    std::set<std::string> seen;

    for (int t = 0; t <= (int) LooperText::AudioMemoryFull; ++t)
    {
        char text[looperTextCapacity];
        GetLooperText ((LooperText) t, text);
        // insert's second is false when the text was already seen.
        EXPECT_TRUE (seen.insert (text).second) << "text " << t << " repeats \"" << text << "\"";
    }
}

TEST (AudioCallbackThread, FlagIsPerThreadAndNests)
{
    EXPECT_FALSE (IsAudioCallbackThread());

    {
        ScopedAudioCallbackThread outer;
        EXPECT_TRUE (IsAudioCallbackThread());

        bool seenOnOtherThread = true;
        // A new thread starts with the flag clear.
        std::thread ([&] { seenOnOtherThread = IsAudioCallbackThread(); }).join();
        EXPECT_FALSE (seenOnOtherThread);

        {
            ScopedAudioCallbackThread inner;
            EXPECT_TRUE (IsAudioCallbackThread());
        }

        // The inner scope's end leaves the outer flag set.
        EXPECT_TRUE (IsAudioCallbackThread());
    }

    EXPECT_FALSE (IsAudioCallbackThread());
}
