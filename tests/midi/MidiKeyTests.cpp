/*
 * Checks how a MIDI message becomes a key, the number that bindings store. The cases fix the
 * layout. The top byte holds the status with its channel cleared, the middle byte the note,
 * controller or program number, and the low byte the controller value. So note-on 60 is 0x903C00
 * (9452544) and CC7 value 127 is 0xB0077F (11536255). Messages without a binding type get key 0,
 * and a channel mask, passed in or held by the singleton filter, switches channels off.
 */
#include "midi/MidiKey.h"
#include "midi/MidiTexts.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Work::MidiCommands;

namespace
{
// Goes through the mask-taking function, with every channel allowed by default.
MidiKey Key (std::vector<uint8_t> bytes, uint32_t mask = MidiChannelFilter::allChannels)
{
    return GetKeyForMask (mask, bytes.data(), (int) bytes.size());
}

TEST (MidiKey, KeysOfMessages)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        MidiKey key;
    };

    // A note-on keeps only its note, so 0x9F 64 gives 0x904000 (9453568). Program change 5 gives
    // 0xC00500 (12584192).
    const Case cases[] = {
        { { 0x90, 60, 100 }, 9452544 },    // note-on 60
        { { 0x95, 60, 100 }, 9452544 },    // any channel gives the same key
        { { 0x9F, 64, 1 }, 9453568 },      //
        { { 0x90, 0, 127 }, 9437184 },     // note 0 is still bindable
        { { 0x90, 60, 0 }, 0 },            // velocity 0 is a note-off
        { { 0xB0, 7, 0 }, 11536128 },      // control change keeps its value
        { { 0xB0, 7, 127 }, 11536255 },    //
        { { 0xB3, 0, 0 }, 11534336 },      // controller 0, value 0
        { { 0xC0, 5 }, 12584192 },         // two-byte program change
        { { 0xC4, 0 }, 12582912 },         //
        { { 0x80, 60, 64 }, 0 },           // note-off
        { { 0xA0, 60, 10 }, 0 },           // poly aftertouch
        { { 0xD0, 10 }, 0 },               // channel pressure
        { { 0xE0, 0, 64 }, 0 },            // pitch bend
        { { 0xF8 }, 0 },                   // clock
        { { 0xF0, 0x7E, 0x7F, 0xF7 }, 0 }, // system exclusive
        { { 0xB0 }, 11534336 },            // missing data bytes read as 0
        { {}, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Key (c.bytes), c.key) << "status " << (c.bytes.empty() ? -1 : (int) c.bytes[0]);
}

TEST (MidiKey, ChannelMaskSilencesItsChannels)
{
    // Clearing bit 3 silences channel 3, the low nibble of both 0x93 and 0xB3, while channel 2
    // still gives its key.
    const uint32_t withoutChannel3 = 0xFFFF & ~(1u << 3);

    EXPECT_EQ (Key ({ 0x93, 60, 100 }, withoutChannel3), 0u);
    EXPECT_EQ (Key ({ 0xB3, 7, 100 }, withoutChannel3), 0u);
    EXPECT_EQ (Key ({ 0x92, 60, 100 }, withoutChannel3), 9452544u);
}

TEST (MidiKey, AcceptsExactlyTheMessagesWithAKey)
{
    const MidiChannelFilter filter (0xFFFF & ~(1u << 3) & ~(1u << 15));

    // Every status from 0x80 to 0xFF is tried with every first data byte and five second bytes. A
    // message must be accepted exactly when its key is non-zero. That holds exactly when the bit
    // of its low nibble is set in the mask and it is a control change, a program change or a
    // note-on with non-zero velocity.
    for (int status = 0x80; status <= 0xFF; ++status)
        for (int d1 = 0; d1 < 128; ++d1)
            for (int d2 : { 0, 1, 63, 64, 127 })
            {
                const uint8_t bytes[] = { (uint8_t) status, (uint8_t) d1, (uint8_t) d2 };
                const auto key = filter.GetKey (bytes, 3);
                const int type = status & 0xF0;
                const bool expected = ((0xFFFF & ~(1u << 3) & ~(1u << 15)) & (1u << (status & 15))) != 0 &&
                                      (type == 0xB0 || type == 0xC0 || (type == 0x90 && d2 != 0));

                ASSERT_EQ (filter.Accepts (bytes, 3), key != 0);
                ASSERT_EQ (filter.Accepts (bytes, 3), expected) << status << " " << d1 << " " << d2;
            }
}

TEST (MidiKey, Matching)
{
    // Matching compares type and number only: a controller's value and a stored channel nibble are
    // ignored, while program 5 and controller 5 differ.
    EXPECT_TRUE (KeysMatch (11536128, 11536255));  // CC7 v0 and v127
    EXPECT_FALSE (KeysMatch (12584192, 11535616)); // PC5 against CC5
    EXPECT_TRUE (KeysMatch (0x933C00, 0x903C00));  // channel nibble of a stored key
    EXPECT_FALSE (KeysMatch (0x903C00, 0x903D00)); // note 60 against 61
    // Only a control-change key with a zero channel nibble counts, and a note key never does.
    EXPECT_TRUE (IsControlChangeKey (11536255));
    EXPECT_FALSE (IsControlChangeKey (0xB13C00));
    EXPECT_FALSE (IsControlChangeKey (9452544));
}

TEST (MidiKey, ValidKeys)
{
    for (int64_t valid : { 9452544, 11536255, 12584192, 0x933C00, 11534336 })
        EXPECT_TRUE (IsValidKey (valid)) << valid;

    // Each rejected value breaks the layout: it is zero, negative or wider than 24 bits, has a
    // status with no binding type (0x80, 0xF0, 0xA0), or has a data byte of 128 or more.
    for (int64_t invalid : { 0, -5, 1215752191, 0x01903C00, 0x800000, 0x903C80, 0xB07F80, 0xF00000, 0xA03C00 })
        EXPECT_FALSE (IsValidKey (invalid)) << invalid;
}

TEST (MidiKey, Texts)
{
    const auto cc = Texts::ControlChangeLabel();

    // Only a control change prints its value, and only when asked. Key 0 prints the label for
    // other keys.
    EXPECT_EQ (DescribeKey (11536255, true), cc + "7" + Texts::ValueSeparator() + "127");
    EXPECT_EQ (DescribeKey (11536255, false), cc + "7");
    EXPECT_EQ (DescribeKey (12584192, true), Texts::ProgramChangeLabel() + "5");
    EXPECT_EQ (DescribeKey (9452544, true), Texts::NoteLabel() + "60");
    EXPECT_EQ (DescribeKey (0, true), Texts::OtherKeyLabel());

    const auto describe = [] (std::vector<uint8_t> bytes, bool withValue)
    {
        juce::String text ("x");
        // DescribeMessage appends to the text it is given, so the leading "x" must survive. A
        // message with key 0 appends nothing.
        DescribeMessage (text, bytes.data(), (int) bytes.size(), withValue);
        return text;
    };

    const auto channel = Texts::MessageChannelLabel();
    const auto separator = Texts::MessageChannelSeparator();

    // The channel is printed as the status low nibble, 0 to 15.
    EXPECT_EQ (describe ({ 0x9F, 60, 100 }, true), "x" + channel + "15" + separator + Texts::MessageNoteLabel() + "60");
    EXPECT_EQ (describe ({ 0xB2, 7, 99 }, true), "x" + channel + "2" + separator + Texts::MessageControlChangeLabel() +
                                                     "7" + Texts::ValueSeparator() + "99");
    EXPECT_EQ (describe ({ 0xB2, 7, 99 }, false),
               "x" + channel + "2" + separator + Texts::MessageControlChangeLabel() + "7");
    EXPECT_EQ (describe ({ 0xC0, 5 }, true),
               "x" + channel + "0" + separator + Texts::MessageProgramChangeLabel() + "5");
    EXPECT_EQ (describe ({ 0x90, 60, 0 }, true), "x");
    EXPECT_EQ (describe ({ 0x80, 60, 10 }, true), "x");
}

TEST (MidiKey, ChannelFilterSingleton)
{
    Work::Testing::CountingAllocator allocator;
    Work::Testing::ScopedGlobalAllocator scope (allocator);

    // With the counting allocator installed for this scope, Destroy can be checked to free every
    // block.
    ASSERT_TRUE (MidiChannelFilter::Create());
    ASSERT_NE (MidiChannelFilter::GetInstance(), nullptr);
    EXPECT_EQ (MidiChannelFilter::GetInstance()->GetMask(), 0xFFFFu);

    const uint8_t note[] = { 0x97, 60, 1 };
    // Through the singleton, the note-on on channel 7 gives the same key as on channel 0.
    EXPECT_EQ (GetKeyOfMessage (note, 3), 9452544u);

    MidiChannelFilter::Destroy();
    EXPECT_EQ (MidiChannelFilter::GetInstance(), nullptr);
    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
}

TEST (MidiKey, FailedFilterAllocationLeavesNoInstanceAndAllChannelsHeard)
{
    Work::Testing::FailingAllocator allocator (0);
    Work::Testing::ScopedGlobalAllocator scope (allocator);

    // When the filter's allocation fails, Create reports false and leaves no instance, yet key
    // lookup still hears every channel.
    EXPECT_FALSE (MidiChannelFilter::Create());
    EXPECT_EQ (MidiChannelFilter::GetInstance(), nullptr);

    const uint8_t note[] = { 0x97, 60, 1 };
    EXPECT_EQ (GetKeyOfMessage (note, 3), 9452544u);
    MidiChannelFilter::Destroy();
}
} // namespace
