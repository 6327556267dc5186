/*
 * Tests the looper's posting protocol through LooperHarness, whose Post makes a posting call as
 * the audio thread and whose Run processes what was posted, while direct calls on h.looper post
 * from the test's own thread. The tests cover the command ring's capacity, the text ring that
 * carries refusals, how texts are limited and cut, the order of the two threads' rings, the packed
 * position word, and the notification and notice rings.
 */
#include "engine/looper/LooperHarness.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>
#include <thread>

using namespace Work;
using Work::Testing::LooperHarness;

TEST (LooperProtocol, FullCommandRingRefusesAndEachRefusalReportsUntilTheTextRingIsFull)
{
    LooperHarness h (64);

    // 4095 undos fill the audio thread's command ring and the 4096th post is refused; each undo
    // finds nothing to undo and posts a text when it runs.
    for (int i = 0; i < 4095; ++i)
        ASSERT_TRUE (h.Post ([] (TornavelLooper& l) { return l.PostUndo(); })) << i;

    EXPECT_FALSE (h.Post ([] (TornavelLooper& l) { return l.PostUndo(); }));

    // One run consumes all 4095 commands, yet the text ring takes only 1023 of their texts.
    h.Run();
    ASSERT_EQ (h.LastTexts().size(), 1023u) << "texts beyond the text ring's room are lost silently";

    for (const auto& text : h.LastTexts())
        EXPECT_EQ (text, "Nothing to undo");

    // Nothing is left queued, so a second run reports nothing and the emptied command ring accepts
    // posts again.
    h.Run();
    EXPECT_TRUE (h.LastTexts().empty());
    EXPECT_TRUE (h.Post ([] (TornavelLooper& l) { return l.PostUndo(); }));
}

TEST (LooperProtocol, TextLimitsCountCharactersAndCutOnlyBetweenCharacters)
{
    LooperHarness h;
    auto& looper = *h.looper;

    struct Case
    {
        std::string text;
        bool delivered;
        size_t bytes;
    };

    auto repeat = [] (const char* unit, int n)
    {
        std::string s;

        for (int i = 0; i < n; ++i)
            s += unit;

        return s;
    };

    // Up to 1022 characters are delivered and more are refused, the count taken on the whole text;
    // a delivered text keeps at most 1023 bytes, cut back to the last whole character: 600
    // two-byte characters keep 511 (1022 bytes), 300 four-byte ones keep 255 (1020 bytes).
    const Case cases[] = {
        { "", true, 0 },
        { std::string (1022, 'a'), true, 1022 },
        { std::string (1023, 'a'), false, 0 },
        { repeat ("\xc3\xa9", 600), true, 1022 },         // 2-byte characters: 1023 would split one
        { repeat ("\xe2\x82\xac", 400), true, 1023 },     // 3-byte characters: 341 fit exactly
        { repeat ("\xf0\x9f\x8e\xb5", 300), true, 1020 }, // 4-byte characters
        { repeat ("\xc3\xa9", 1022), true, 1022 },
        { repeat ("\xc3\xa9", 1023), false, 0 },
    };

    for (const auto& c : cases)
    {
        looper.PostTextMessage (c.text.c_str());
        auto* message = looper.GetNextTextMessage();
        SCOPED_TRACE (testing::Message() << c.text.size() << " bytes");

        if (!c.delivered)
        {
            EXPECT_EQ (message, nullptr);
            continue;
        }

        ASSERT_NE (message, nullptr);
        EXPECT_EQ (std::strlen (message->text), c.bytes);
        EXPECT_EQ (std::memcmp (message->text, c.text.data(), c.bytes), 0);

        // The rest of the buffer must be zero, not just the byte after the text.
        for (size_t i = c.bytes; i < sizeof (message->text); ++i)
            ASSERT_EQ (message->text[i], 0) << "byte " << i;

        // Checks the whole buffer, so a cut inside a character would fail here.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (message->text, (int) sizeof (message->text)));
    }

    looper.PostTextMessage (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    auto* message = looper.GetNextTextMessage();
    ASSERT_NE (message, nullptr);
    EXPECT_STREQ (message->text, "caf\xc3\xa9");

    // A null pointer posts nothing.
    looper.PostTextMessage ((const char*) nullptr);
    EXPECT_EQ (looper.GetNextTextMessage(), nullptr);
}

TEST (LooperProtocol, EachThreadPostsIntoItsOwnRingAndTheMessageThreadsRunsFirst)
{
    LooperHarness h;

    // Audio thread: mute channel 3 off, then on. Message thread: on, then off.
    // Within a ring the order holds; the message thread's ring runs first, so the
    // audio thread's "on" has the last word.
    h.Post ([] (TornavelLooper& l) { return l.PostMute (3, 0); });
    h.Post ([] (TornavelLooper& l) { return l.PostMute (3, 1); });
    EXPECT_TRUE (h.looper->PostMute (3, 1));
    EXPECT_TRUE (h.looper->PostMute (3, 0));
    EXPECT_TRUE (h.looper->PostMute (4, 2));
    h.Run();
    // 0x18 is bits 3 and 4: channel 3 on from the audio ring's last post, channel 4 toggled on
    // from off.
    EXPECT_EQ (h.Word (TornavelLooper::SnapshotMuteMask), 0x18u);

    // A thread that is not the audio callback never touches the audio thread's ring.
    bool allAccepted = true;
    // A fresh std::thread has no ScopedAudioCallbackThread, so its posts go to the message
    // thread's ring: 255 are accepted and the 256th is refused.
    std::thread (
        [&]
        {
            for (int i = 0; i < 255; ++i)
                allAccepted = h.looper->PostMute (5, 2) && allAccepted;

            allAccepted = !h.looper->PostMute (5, 2) && allAccepted;
        })
        .join();
    EXPECT_TRUE (allAccepted) << "the message thread's ring holds 255 commands";
    // The audio thread's ring still has room while the message thread's ring is full.
    EXPECT_TRUE (h.Post ([] (TornavelLooper& l) { return l.PostMute (6, 1); }));

    h.Run();
    EXPECT_EQ (h.Word (TornavelLooper::SnapshotMuteMask), 0x18u | 0x20u | 0x40u) << "255 toggles leave channel 5 on";
}

TEST (LooperProtocol, PackedPosition)
{
    struct Case
    {
        uint32_t p, length, m, s, word;
    };

    // The expected words read, from the top byte down, s, m, p / length + 1, and p % length times
    // 255 / length rounded down: 2700 of 1200 gives 3 and 300 * 255 / 1200 = 63 (0x3F). A length
    // of 0 gives 0, and the last case's product, near 255 * 2^32, would wrap in 32 bits.
    const Case cases[] = {
        { 0, 1200, 1, 1, 0x01010100u },
        { 600, 1200, 1, 1, 0x0101017Fu },
        { 1199, 1200, 1, 1, 0x010101FEu },
        { 2700, 1200, 4, 2, 0x0204033Fu },
        { 5, 0, 1, 1, 0u },
        { 0xFFFFFFFEu, 0xFFFFFFFFu, 1, 1, 0x010101FEu },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TornavelLooper::PackPosition (c.p, c.length, c.m, c.s), c.word) << c.p << " of " << c.length;
}

TEST (LooperProtocol, ResetMixAndNoticeGoThroughTheirRings)
{
    LooperHarness h;
    h.looper->PostResetMix();
    h.looper->MidiMessageWhileDisabled();

    // PostResetMix queues a NotifyResetMix notification, while a MIDI message while disabled
    // queues a notice of 0 on its own ring.
    auto* n = h.looper->GetNextNotification();
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->code, TornavelLooper::NotifyResetMix);

    auto* notice = h.looper->GetNextNotice();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (*notice, 0);
    EXPECT_EQ (TornavelLooper::GetInstance(), h.looper.get());
}
