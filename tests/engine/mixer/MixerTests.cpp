/*
 * Checks the mixer's gain tables and channel processors against values computed from those same
 * tables. A fixture builds the volume, pan and balance singletons with a counting allocator
 * installed as the global one and hands raw table pointers to each test. After destroying the
 * tables it expects no live allocation. Processor tests feed ones or guarded sample patterns
 * through MonoToMultipleStereo and StereoToStereo. They first let the one-block parameter ramp
 * settle, then check the ramped and steady outputs exactly. Other tests cover allocation failure,
 * the balance table's need for the volume table, and which listener facets MixerChannelSet builds.
 */
#include "engine/mixer/GainTables.h"
#include "engine/mixer/MixerChannelSet.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Work
{
namespace
{
// Each test gets fresh tables, and the volume table is created before the balance table, which
// cannot be built without it.
class GainTablesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (PanTable::CreateInstance());
        ASSERT_TRUE (VolumeTable::CreateInstance());
        ASSERT_TRUE (BalanceTable::CreateInstance());
        V = VolumeTable::GetInstance();
        pan = PanTable::GetInstance();
        balance = BalanceTable::GetInstance();
    }

    // Runs before the members are destroyed, so the live-block check still sees the installed
    // allocator, and any table left undestroyed shows up as a live block.
    void TearDown() override
    {
        BalanceTable::DestroyInstance();
        PanTable::DestroyInstance();
        VolumeTable::DestroyInstance();
        EXPECT_EQ (allocator.GetLiveBlocks(), 0);
    }

    // Declared before scope, so it is built first and outlives the scope that installs it.
    Testing::CountingAllocator allocator;
    Testing::ScopedGlobalAllocator scope { allocator };
    // V holds 128 volume gains. Pan and balance hold the left gain at the index and the right gain
    // at the index plus rightOffset.
    const float* V = nullptr;
    const float* pan = nullptr;
    const float* balance = nullptr;
};

/** Two-channel block buffers pre-filled with a value, to show that processors add. */
struct Block
{
    // Every sample starts at fill, so a processor that adds shows fill plus its gain. The pointers
    // are taken only after every channel vector exists, and data is never resized afterwards.
    Block (int numChannels, int numSamples, float fill) :
        data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, fill))
    {
        for (auto& c : data)
            pointers.push_back (c.data());
    }

    float** Channels() { return pointers.data(); }
    float At (int channel, int i) const { return data[(size_t) channel][(size_t) i]; }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

using GainTablesTests = GainTablesFixture;

TEST_F (GainTablesTests, VolumeLawSpotValuesAndMonotony)
{
    // V[0] is exact silence and V[127] exact unity. The strict rise checked below means no two
    // settings share a gain.
    EXPECT_EQ (V[0], 0.0f);
    EXPECT_EQ (V[127], 1.0f);
    EXPECT_NEAR (V[126], 0.9788f, 1e-4);
    EXPECT_NEAR (V[1], 7.18e-5f, 1e-7);
    // Centre volume lies 18.769 dB below unity, converted to a linear factor as 10^(dB/20), about
    // 0.1152.
    EXPECT_FLOAT_EQ (V[64], std::pow (10.0f, -18.769f / 20.0f));

    for (int i = 1; i < 128; ++i)
        EXPECT_LT (V[i - 1], V[i]) << "at " << i;
}

TEST_F (GainTablesTests, PanLawSpotValues)
{
    struct Case
    {
        int index;
        float left, right;
        float tolerance;
    };

    // Index 0 is hard left and 127 hard right, with exact gains. Indexes 63 and 64 both give the
    // centre values, whose two sides differ slightly (0.7115 against 0.7027).
    const Case cases[] = {
        { 0, 1.0f, 0.0f, 0.0f },
        { 63, 0.7115f, 0.7027f, 1e-4f },
        { 64, 0.7115f, 0.7027f, 1e-4f },
        { 127, 0.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (pan[c.index], c.left, c.tolerance) << "pan " << c.index;
        EXPECT_NEAR (pan[c.index + PanTable::rightOffset], c.right, c.tolerance) << "pan " << c.index;
    }

    // Both centre indexes must read identical gains, not merely near ones, on the left half and on
    // the right half at +128.
    EXPECT_EQ (pan[63], pan[64]);
    EXPECT_EQ (pan[63 + 128], pan[64 + 128]);
}

TEST_F (GainTablesTests, BalanceLawFollowsTheVolumeLaw)
{
    // Centre is unity on both sides, and each extreme keeps one side at unity while zeroing the
    // other.
    EXPECT_EQ (balance[64], 1.0f);
    EXPECT_EQ (balance[64 + 128], 1.0f);
    EXPECT_EQ (balance[0], 1.0f);
    EXPECT_EQ (balance[0 + 128], 0.0f);
    EXPECT_EQ (balance[127], 0.0f);
    EXPECT_EQ (balance[127 + 128], 1.0f);
    // Toward the left, the right side's gain comes from the volume table: V[0] at setting 1 and
    // V[124] at setting 63.
    EXPECT_EQ (balance[1 + 128], V[0]);
    EXPECT_EQ (balance[63 + 128], V[124]);

    // Mirror rule: the right gain at setting b equals the left gain at 128 - b. For example, b = 1
    // reads the left gain of 127, which is 0, matching V[0].
    for (int b = 1; b <= 63; ++b)
        EXPECT_EQ (balance[b + 128], balance[128 - b]) << "balance " << b;
}

// With this allocator the volume table's creation succeeds and the later two fail. A failed
// creation must leave its instance null and hold nothing, so once the volume table is destroyed no
// block is live.
TEST (GainTablesCreation, FailedAllocationLeavesTheInstanceNull)
{
    Testing::FailingAllocator allocator (1);
    Testing::ScopedGlobalAllocator scope (allocator);

    EXPECT_TRUE (VolumeTable::CreateInstance());
    EXPECT_FALSE (PanTable::CreateInstance());
    EXPECT_EQ (PanTable::GetInstance(), nullptr);
    EXPECT_FALSE (BalanceTable::CreateInstance());
    EXPECT_EQ (BalanceTable::GetInstance(), nullptr);

    VolumeTable::DestroyInstance();
    EXPECT_EQ (VolumeTable::GetInstance(), nullptr);
    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
}

TEST (GainTablesCreation, BalanceNeedsTheVolumeTable)
{
    Testing::CountingAllocator allocator;
    Testing::ScopedGlobalAllocator scope (allocator);

    // Without a volume table the balance table refuses before allocating, so the allocator records
    // no allocation at all.
    EXPECT_FALSE (BalanceTable::CreateInstance());
    EXPECT_EQ (allocator.GetTotalAllocations(), 0);
}

class MonoToMultipleStereoTests : public GainTablesFixture
{
protected:
    static constexpr int n = 64;

    // Feeds a mono buffer of ones, so each output sample rises by exactly the current gain.
    // Process must report every sample as done.
    void Run (MonoToMultipleStereo& channel, Block& out, int numSamples = n)
    {
        std::vector<float> ones ((size_t) numSamples, 1.0f);
        const float* in[] = { ones.data() };
        EXPECT_EQ (channel.Process (in, out.Channels(), numSamples, nullptr), numSamples);
    }

    // The expected gain for each side is the volume gain times that side's pan gain.
    float Left (int volume, int p) const { return V[volume] * pan[p]; }
    float Right (int volume, int p) const { return V[volume] * pan[p + PanTable::rightOffset]; }

    // Linear ramp over one block: sample i gets g0 + i*(g1 - g0)/numSamples. The block's last
    // sample therefore stops one step short of g1, and the next block plays g1. For example, g0 =
    // 1 and g1 = 0 over 64 samples gives 1/64 at sample 63.
    static float Ramp (float g0, float g1, int i, int numSamples)
    {
        return g0 + (float) i * ((g1 - g0) / (float) numSamples);
    }
};

TEST_F (MonoToMultipleStereoTests, SteadyStateAddsTheCentrePanGains)
{
    // A new channel starts at volume 127 and centre pan, and plays its first block at those gains
    // without any fade-in.
    MonoToMultipleStereo channel (1);
    Block out (2, n, 0.25f);
    Run (channel, out);

    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (out.At (0, i), 0.25f + Left (127, 64));
        ASSERT_EQ (out.At (1, i), 0.25f + Right (127, 64));
    }

    EXPECT_NEAR (Left (127, 64), 0.7115f, 1e-4);
    EXPECT_NEAR (Right (127, 64), 0.7027f, 1e-4);
}

TEST_F (MonoToMultipleStereoTests, ParameterChangesRampAcrossOneBlock)
{
    struct Case
    {
        const char* name;
        void (*change) (MonoToMultipleStereo&);
        int volume, pan; // in force after the change
        bool silentAfter;
    };

    // Volume 0 and mute both end in silence. For the audible cases, volume and pan give the gains
    // in force once the ramp is over.
    const Case cases[] = {
        { "volume to 0", [] (MonoToMultipleStereo& c) { c.SetVolume (0); }, 0, 64, true },
        { "mute", [] (MonoToMultipleStereo& c) { c.SetMute (1); }, 127, 64, true },
        { "hard left", [] (MonoToMultipleStereo& c) { c.SetPanOrBalance (0); }, 127, 0, false },
        { "volume 100", [] (MonoToMultipleStereo& c) { c.SetVolume (100); }, 100, 64, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MonoToMultipleStereo channel (1);
        // The warm-up block plays the defaults so that the next block ramps from a known starting
        // gain.
        Block warmUp (2, n, 0.0f);
        Run (channel, warmUp);

        c.change (channel);
        Block ramp (2, n, 0.25f);
        Run (channel, ramp);

        const float l1 = c.silentAfter ? 0.0f : Left (c.volume, c.pan);
        const float r1 = c.silentAfter ? 0.0f : Right (c.volume, c.pan);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_FLOAT_EQ (ramp.At (0, i), 0.25f + Ramp (Left (127, 64), l1, i, n)) << i;
            ASSERT_FLOAT_EQ (ramp.At (1, i), 0.25f + Ramp (Right (127, 64), r1, i, n)) << i;
        }

        // One block after the change the ramp is over, and the new gain is applied exactly.
        Block after (2, n, 0.25f);
        Run (channel, after);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (after.At (0, i), 0.25f + l1);
            ASSERT_EQ (after.At (1, i), 0.25f + r1);
        }
    }
}

TEST_F (MonoToMultipleStereoTests, OneSampleBlockPlaysTheOldGainAndAppliesTheNewOneNext)
{
    MonoToMultipleStereo channel (1);
    // A change made before the first block still ramps. A one-sample block plays only the ramp's
    // first sample, which is the old gain, and the next block already has the new one.
    channel.SetVolume (0);

    Block first (2, 1, 0.0f);
    Run (channel, first, 1);
    EXPECT_EQ (first.At (0, 0), Left (127, 64));
    EXPECT_EQ (first.At (1, 0), Right (127, 64));

    Block second (2, 1, 0.0f);
    Run (channel, second, 1);
    EXPECT_EQ (second.At (0, 0), 0.0f);
    EXPECT_EQ (second.At (1, 0), 0.0f);
}

TEST_F (MonoToMultipleStereoTests, BusSwitchFadesOnePairOutAndTheOtherIn)
{
    // Two stereo pairs give four output channels, and by default only pair 0 is fed.
    MonoToMultipleStereo channel (2);
    Block warmUp (4, n, 0.0f);
    Run (channel, warmUp);
    EXPECT_EQ (warmUp.At (2, 5), 0.0f); // pair 1 is not fed while its bit is clear
    EXPECT_EQ (warmUp.At (3, 5), 0.0f);

    // Active outputs act as a bit mask: 2 selects pair 1 alone. Pair 0 therefore ramps down to 0
    // while pair 1 ramps up from 0 within the same block.
    channel.SetActiveOutputs (2);
    Block ramp (4, n, 0.25f);
    Run (channel, ramp);

    const float gL = Left (127, 64), gR = Right (127, 64);

    for (int i = 0; i < n; ++i)
    {
        ASSERT_FLOAT_EQ (ramp.At (0, i), 0.25f + Ramp (gL, 0.0f, i, n)) << i;
        ASSERT_FLOAT_EQ (ramp.At (1, i), 0.25f + Ramp (gR, 0.0f, i, n)) << i;
        ASSERT_FLOAT_EQ (ramp.At (2, i), 0.25f + Ramp (0.0f, gL, i, n)) << i;
        ASSERT_FLOAT_EQ (ramp.At (3, i), 0.25f + Ramp (0.0f, gR, i, n)) << i;
    }

    Block after (4, n, 0.25f);
    Run (channel, after);

    // Afterwards pair 0 stays exactly at its fill value, and pair 1 carries the full centre gains.
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (after.At (0, i), 0.25f);
        ASSERT_EQ (after.At (1, i), 0.25f);
        ASSERT_EQ (after.At (2, i), 0.25f + gL);
        ASSERT_EQ (after.At (3, i), 0.25f + gR);
    }
}

TEST_F (MonoToMultipleStereoTests, OutOfRangeParametersAndEmptyBlocksAreHarmless)
{
    MonoToMultipleStereo channel (1);
    // Volume 1000 ends up as 127 (gain 1.0) and pan -5 as 0, hard left. A zero-sample block must
    // leave the buffer untouched.
    channel.SetVolume (1000);
    channel.SetPanOrBalance (-5);

    Block empty (2, 1, 0.25f);
    Run (channel, empty, 0);
    EXPECT_EQ (empty.At (0, 0), 0.25f);

    // The first block ramps to the limited values and the second plays them steadily.
    Block ramp (2, n, 0.0f);
    Run (channel, ramp);
    Block steady (2, n, 0.0f);
    Run (channel, steady);
    EXPECT_EQ (steady.At (0, 0), Left (127, 0));
    EXPECT_EQ (steady.At (1, 0), Right (127, 0));
    EXPECT_EQ (channel.GetVolumeGain(), 1.0f);
}

/** Samples at an offset inside a larger buffer, with guard values around them, so
    that a steady-gain block of any length and alignment can be checked exactly and
    for writes past its ends. */
struct GuardedSamples
{
    // Can never be a sample value: ((i*37) % 101 - 50) lies in [-50, 50], so every sample stays
    // within 50/64 of the scale.
    static constexpr float guard = 1234.5f;

    // Guard values fill the offset slots before the samples and eight slots after them. For
    // example, offset 3 with 4 samples gives 15 slots, with the samples at 3..6.
    GuardedSamples (int offset, int numSamples, float scale) :
        storage ((size_t) (offset + numSamples + 8), guard), start (offset), n (numSamples)
    {
        for (int i = 0; i < n; ++i)
            storage[(size_t) (start + i)] = scale * (float) ((i * 37) % 101 - 50) / 64.0f;
    }

    float* Data() { return storage.data() + start; }
    float At (int i) const { return storage[(size_t) (start + i)]; }

    // True when every slot outside [start, start + n) still holds the guard.
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < storage.size(); ++i)
            if ((i < (size_t) start || i >= (size_t) (start + n)) && storage[i] != guard)
                return false;

        return true;
    }

    std::vector<float> storage;
    int start, n;
};

/** Block lengths and buffer offsets around the widths of the vector routines. */
constexpr int steadyLengths[] = { 1, 3, 4, 7, 61, 256 };
// Offsets 1 and 3 shift each buffer's first sample by one and three floats from the start of its
// storage.
constexpr int steadyOffsets[] = { 0, 1, 3 };

// A ramp block of the same length settles volume 100 and pan 30 first. The check then requires
// bit-exact results, so every length and alignment must give the same products and sums as the
// scalar formula.
TEST_F (MonoToMultipleStereoTests, SteadyStateIsAnExactMultiplyAddForAnyLengthAndAlignment)
{
    for (const int length : steadyLengths)
        for (const int offset : steadyOffsets)
        {
            SCOPED_TRACE (::testing::Message() << "length " << length << ", offset " << offset);
            MonoToMultipleStereo channel (1);
            channel.SetVolume (100);
            channel.SetPanOrBalance (30);
            Block ramp (2, length, 0.0f);
            Run (channel, ramp, length);

            // The left buffer sits one float further in than the other two, so the input and the
            // outputs have different alignments.
            GuardedSamples in (offset, length, 1.0f), left (offset + 1, length, 0.5f), right (offset, length, -0.25f);
            // Copies taken before processing hold the values the processor must add to.
            const GuardedSamples leftBefore = left, rightBefore = right;
            const float* ins[] = { in.Data() };
            float* outs[] = { left.Data(), right.Data() };
            channel.Process (ins, outs, length, nullptr);

            for (int i = 0; i < length; ++i)
            {
                ASSERT_EQ (left.At (i), leftBefore.At (i) + Left (100, 30) * in.At (i)) << i;
                ASSERT_EQ (right.At (i), rightBefore.At (i) + Right (100, 30) * in.At (i)) << i;
            }

            EXPECT_TRUE (left.GuardsIntact());
            EXPECT_TRUE (right.GuardsIntact());
            EXPECT_TRUE (in.GuardsIntact());
        }
}

class StereoToStereoTests : public GainTablesFixture
{
protected:
    static constexpr int n = 64;

    // ProcessInPlace scales the pair where it lies instead of adding to another buffer.
    static void Run (StereoToStereo& bus, Block& pair, int numSamples = n)
    {
        bus.ProcessInPlace (pair.Channels(), numSamples);
    }
};

TEST_F (StereoToStereoTests, SteadyBalanceAndMute)
{
    struct Case
    {
        int balance;
        int32_t mute;
        float left, right;
    };

    // With input 0.5 and the default unity volume, centre balance passes both sides unchanged.
    // Balance 0 silences the right, 127 silences the left, and mute silences both.
    const Case cases[] = {
        { 64, 0, 0.5f, 0.5f },
        { 0, 0, 0.5f, 0.0f },
        { 127, 0, 0.0f, 0.5f },
        { 64, 1, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.balance);
        StereoToStereo bus;
        bus.SetPanOrBalance (c.balance);
        bus.SetMute (c.mute);

        // The first block carries the ramp toward the new settings, so only the second is checked.
        Block ramp (2, n, 0.5f);
        Run (bus, ramp);
        Block steady (2, n, 0.5f);
        Run (bus, steady);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (steady.At (0, i), c.left);
            ASSERT_EQ (steady.At (1, i), c.right);
        }
    }
}

TEST_F (StereoToStereoTests, SteadyGainsAreExactForAnyLengthAndAlignment)
{
    struct Case
    {
        const char* name;
        int volume, balance;
        int32_t mute;
    };

    const Case cases[] = {
        { "volume and balance", 100, 20, 0 },
        { "unity leaves the samples as they are", 127, 64, 0 },
        { "muted writes zeros", 127, 64, 1 },
    };

    for (const auto& c : cases)
        for (const int length : steadyLengths)
            for (const int offset : steadyOffsets)
            {
                SCOPED_TRACE (::testing::Message() << c.name << ", length " << length << ", offset " << offset);
                StereoToStereo bus;
                bus.SetVolume (c.volume);
                bus.SetPanOrBalance (c.balance);
                bus.SetMute (c.mute);
                Block ramp (2, length, 0.0f);
                Run (bus, ramp, length);

                GuardedSamples left (offset, length, 1.0f), right (offset + 2, length, -0.5f);
                const GuardedSamples leftBefore = left, rightBefore = right;
                float* pair[] = { left.Data(), right.Data() };
                bus.ProcessInPlace (pair, length);

                // The expected gain for each side is the volume gain times that side's balance
                // gain, or 0 when muted. Results must equal the earlier sample times the gain
                // exactly.
                const float gL = c.mute != 0 ? 0.0f : V[c.volume] * balance[c.balance];
                const float gR = c.mute != 0 ? 0.0f : V[c.volume] * balance[c.balance + BalanceTable::rightOffset];

                for (int i = 0; i < length; ++i)
                {
                    ASSERT_EQ (left.At (i), leftBefore.At (i) * gL) << i;
                    ASSERT_EQ (right.At (i), rightBefore.At (i) * gR) << i;
                }

                EXPECT_TRUE (left.GuardsIntact());
                EXPECT_TRUE (right.GuardsIntact());
            }
}

TEST_F (StereoToStereoTests, MuteTogglesRampAcrossOneBlock)
{
    // Mute set on a new bus fades from unity: sample i of a 64-sample block gets 1 - i/64.
    // Unmuting fades back in from 0 as i/64, and the following block passes at unity.
    StereoToStereo bus;
    bus.SetMute (1);
    Block fadeOut (2, n, 1.0f);
    Run (bus, fadeOut);

    for (int i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ (fadeOut.At (0, i), 1.0f + (float) i * (-1.0f / n)) << i;

    bus.SetMute (0);
    Block fadeIn (2, n, 1.0f);
    Run (bus, fadeIn);

    for (int i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ (fadeIn.At (1, i), (float) i * (1.0f / n)) << i;

    Block steady (2, n, 0.75f);
    Run (bus, steady);
    EXPECT_EQ (steady.At (0, n - 1), 0.75f);
}

TEST_F (StereoToStereoTests, ProcessAddsThePairWithTheBusGains)
{
    // Unlike ProcessInPlace, Process adds the input times the gains to the outputs. At balance 0
    // the left becomes 0.25 + 1 and the right stays 0.25. The first call only settles the ramp.
    StereoToStereo bus;
    bus.SetPanOrBalance (0);
    Block ramp (2, n, 0.0f), in (2, n, 1.0f);
    const float* ins[] = { in.data[0].data(), in.data[1].data() };
    bus.Process (ins, ramp.Channels(), n, nullptr);

    Block out (2, n, 0.25f);
    EXPECT_EQ (bus.Process (ins, out.Channels(), n, nullptr), n);
    EXPECT_EQ (out.At (0, 3), 1.25f);
    EXPECT_EQ (out.At (1, 3), 0.25f);
}

TEST (MixerChannelSetTests, BuildsLoopChannelsAndBusesWithTheirFacets)
{
    // A loop channel exposes all four listener facets and a MonoToMultipleStereo with one stereo
    // output. Indexes outside [0, 8) give null.
    MixerChannelSet loops;
    loops.Build (8, false, true, 1);
    ASSERT_EQ (loops.GetNumChannels(), 8);

    auto* loop = loops.GetChannel (7);
    ASSERT_NE (loop, nullptr);
    EXPECT_NE (loop->GetActiveOutputListener(), nullptr);
    EXPECT_NE (loop->GetMuteListener(), nullptr);
    EXPECT_NE (loop->GetPanOrBalanceListener(), nullptr);
    EXPECT_NE (loop->GetVolumeListener(), nullptr);
    ASSERT_NE (loop->GetMonoToMultipleStereo(), nullptr);
    EXPECT_EQ (loop->GetMonoToMultipleStereo()->GetNumStereoOutputs(), 1);
    EXPECT_EQ (loop->GetStereoToStereo(), nullptr);
    EXPECT_EQ (loops.GetChannel (8), nullptr);
    EXPECT_EQ (loops.GetChannel (-1), nullptr);

    // Setting active outputs through the listener reaches the processor that the channel holds.
    loop->GetActiveOutputListener()->SetActiveOutputs (4);
    EXPECT_EQ (loop->GetMonoToMultipleStereo()->GetActiveOutputs(), 4);

    // A bus channel built this way has no active-output or pan listener and no
    // MonoToMultipleStereo. Its StereoToStereo is the very object returned as its mute listener.
    MixerChannelSet buses;
    buses.Build (1, true, false, 0);
    ASSERT_EQ (buses.GetNumChannels(), 1);

    auto* bus = buses.GetChannel (0);
    EXPECT_EQ (bus->GetActiveOutputListener(), nullptr);
    EXPECT_EQ (bus->GetPanOrBalanceListener(), nullptr);
    EXPECT_EQ (bus->GetMonoToMultipleStereo(), nullptr);
    ASSERT_NE (bus->GetStereoToStereo(), nullptr);
    EXPECT_EQ (static_cast<BoolCommandMuteListener*> (bus->GetStereoToStereo()), bus->GetMuteListener());
}
} // namespace
} // namespace Work
