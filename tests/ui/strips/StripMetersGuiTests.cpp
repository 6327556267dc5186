#include "ui/strips/StripsGuiFixture.h"

#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/EngineSettings.h"
#include "engine/mixer/GainTables.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/TornavelLooper.h"
#include "support/DataPoolFixture.h"
#include "ui/strips/InputChannelsComponent.h"
#include "ui/strips/LoopChannelsComponent.h"
#include "ui/strips/MixBusesComponent.h"
#include "ui/widgets/VumeterComponent.h"

#include <vector>

namespace Work
{
namespace
{
/** The strips' meters in the audio host of the application's configuration. */
class StripMetersTests : public Testing::StripsGuiTest
{
protected:
    void SetUp() override
    {
        Testing::StripsGuiTest::SetUp();
        ASSERT_TRUE (PanTable::CreateInstance());
        ASSERT_TRUE (VolumeTable::CreateInstance());
        ASSERT_TRUE (BalanceTable::CreateInstance());
        settings.latencyCompensationMs = 0;
        host = std::make_unique<MainAudio> (nullptr, settings);
        host->CreateLooper (2, false, 8, 1);
    }

    void TearDown() override
    {
        host->DestroyLooper();
        host.reset();
        BalanceTable::DestroyInstance();
        VolumeTable::DestroyInstance();
        PanTable::DestroyInstance();
        Testing::StripsGuiTest::TearDown();
    }

    /** One block of about 5 ms with input 0 at level and input 1 silent. */
    void Block (float level)
    {
        const int n = 256;
        std::vector<float> in0 ((size_t) n, level), in1 ((size_t) n, 0.0f), out0 ((size_t) n), out1 ((size_t) n);
        const float* ins[] = { in0.data(), in1.data() };
        float* outs[] = { out0.data(), out1.data() };
        AudioTimeInfo info;
        info.blockTimeMs = nowMs += 5;
        info.sampleRate = 48000.0f;
        const ScopedAudioCallbackThread audioThread;
        host->AudioCallback (ins, outs, n, &info);
    }

    /** Punch in or out on input 0 into loop channel 0, now. */
    void PunchInOut()
    {
        const ScopedAudioCallbackThread audioThread;
        host->GetLooper()->PostPunchInOut (0, 1, 0, (uint32_t) nowMs, 0);
    }

    int64_t nowMs = 1000000;

    Testing::ScopedDataPool pool { 8u << 20 };
    EngineSettings settings;
    std::unique_ptr<MainAudio> host;
};

TEST_F (StripMetersTests, MetersAreFedInStripOrderUntilTheyLeave)
{
    auto inputs = std::make_unique<InputChannelsComponent> (2, true, 0, 0, 1);
    MixBusesComponent buses (1);
    inputs->RegisterMeters (*host);
    buses.RegisterMeters (*host);

    Block (0.5f);
    auto level = [] (VumeterComponent& meter) { return meter.GetState().GetLevelDb(); };
    const float input0 = level (inputs->GetStrip (0)->GetMeter (0));
    EXPECT_GT (input0, -10.0f);
    EXPECT_LT (level (inputs->GetStrip (1)->GetMeter (0)), -1000.0f);

    // The silent mix reaches both output meters (a meter never fed reads its start value).
    EXPECT_EQ (level (buses.GetStrip (0)->GetMeter (0)), LevelMeterState::silenceDb);
    EXPECT_EQ (level (buses.GetStrip (0)->GetMeter (1)), LevelMeterState::silenceDb);

    // After leaving, the host no longer feeds the meters; destroying a registered
    // strip leaves the host without a pointer to it.
    inputs->UnregisterMeters();
    Block (0.0f);
    EXPECT_EQ (level (inputs->GetStrip (0)->GetMeter (0)), input0);

    inputs->RegisterMeters (*host);
    inputs.reset();
    Block (0.5f);
}

TEST_F (StripMetersTests, ALoopStripsMeterShowsItsLoopPlaying)
{
    LoopChannelsComponent loops (8, 1, true, true, true, 1);
    loops.RegisterMeters (*host);
    auto level = [&] (int channel) { return loops.GetStrip (channel)->GetMeter (0).GetState().GetLevelDb(); };

    // A main loop of input 0 at 0.5 on loop channel 0, then silence at the input:
    // what the meter shows comes from the loop.
    PunchInOut();
    for (int b = 0; b < 40; ++b)
        Block (0.5f);
    PunchInOut();
    for (int b = 0; b < 10; ++b)
        Block (0.0f);

    ASSERT_TRUE (host->GetLooper()->IsPlaying());
    EXPECT_GT (level (0), -10.0f);
    EXPECT_LT (level (1), -1000.0f);

    // Off the host, the strip's meter keeps its last value.
    loops.UnregisterMeters();
    const float shown = level (0);
    host->GetLooper()->PostMute (0, 1);
    for (int b = 0; b < 4; ++b)
        Block (0.0f);
    EXPECT_EQ (level (0), shown);
}
} // namespace
} // namespace Work
