#include "ui/GuiTestSupport.h"

#include "ui/widgets/VumeterComponent.h"
#include "ui/widgets/VumeterRenderer.h"

#include <cmath>
#include <vector>

namespace Work::Testing
{
namespace
{
std::vector<float> Sine (int numSamples, float amplitude)
{
    std::vector<float> samples ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = amplitude * std::sin ((float) i * 0.25f);

    return samples;
}

class VumeterTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        renderer = VumeterRenderer::GetInstance();
        ASSERT_NE (renderer, nullptr);
    }

    /** The bar as the renderer draws it into a fresh image. */
    juce::Image Draw (float levelDb, float peakDb, bool style = false)
    {
        juce::Image image (juce::Image::ARGB, renderer->GetWidth (style), renderer->GetHeight(), true);
        juce::Graphics g (image);
        renderer->DrawMeter (g, style, levelDb, peakDb);
        return image;
    }

    /** Whether row y of the drawn bar is the lit image's row, the unlit one's, or empty. */
    juce::String RowOf (const juce::Image& drawn, int y, bool style = false)
    {
        const int x = renderer->GetWidth (style) / 2;
        const auto pixel = drawn.getPixelAt (x, y);

        if (pixel == renderer->GetLitImage (style).getPixelAt (x, y))
            return "lit";
        if (pixel == renderer->GetUnlitImage (style).getPixelAt (x, y))
            return "unlit";
        return "empty";
    }

    VumeterRenderer* renderer = nullptr;
};

TEST_F (VumeterTest, RendererMakesBarsPerHeightOnly)
{
    renderer->PrepareImages (100);
    EXPECT_EQ (renderer->GetWidth (false), 15);
    EXPECT_EQ (renderer->GetWidth (true), 12);
    EXPECT_EQ (renderer->GetLitImage (false).getHeight(), 100);
    EXPECT_EQ (renderer->GetUnlitImage (true).getWidth(), 12);

    const auto lit = renderer->GetLitImage (false);
    renderer->PrepareImages (100);
    EXPECT_EQ (renderer->GetLitImage (false), lit); // same height: not rendered again

    // The lit bar runs from red at the top to green at the bottom.
    const auto top = lit.getPixelAt (7, 2), bottom = lit.getPixelAt (7, 97);
    EXPECT_GT (top.getRed(), 200);
    EXPECT_LT (top.getGreen(), 60);
    EXPECT_GT (bottom.getGreen(), bottom.getRed());
}

TEST_F (VumeterTest, PixelRuleCoversFloorToFullScale)
{
    struct Case
    {
        float db;
        int pixels;
    };

    for (auto c : { Case { -100000.0f, 0 }, Case { -72.5f, 0 }, Case { -72.0f, 0 }, Case { -36.0f, 50 },
                    Case { -0.01f, 99 }, Case { 0.0f, 100 }, Case { 6.0f, 100 }, Case { NAN, 0 } })
        EXPECT_EQ (VumeterRenderer::PixelsFor (c.db, 100, -72.0f), c.pixels) << c.db;
}

TEST_F (VumeterTest, BarShowsLevelAndAPeakMarkClearOfIt)
{
    renderer->PrepareImages (100);

    // Level -36 dB: rows 50 and down lit. Peak -18 dB: row 25 lit.
    const auto bar = Draw (-36.0f, -18.0f);
    EXPECT_EQ (RowOf (bar, 49), "unlit");
    EXPECT_EQ (RowOf (bar, 50), "lit");
    EXPECT_EQ (RowOf (bar, 99), "lit");
    EXPECT_EQ (RowOf (bar, 25), "lit");
    EXPECT_EQ (RowOf (bar, 24), "unlit");
    EXPECT_EQ (RowOf (bar, 26), "unlit");

    // A peak within two pixels above the bar top is not drawn: row 49 (51 pixels).
    const auto close = Draw (-36.0f, -35.0f);
    EXPECT_EQ (RowOf (close, 49), "unlit");

    const auto full = Draw (0.5f, 0.5f);
    EXPECT_EQ (RowOf (full, 0), "lit");

    const auto silent = Draw (-100000.0f, -100000.0f, true);
    EXPECT_EQ (RowOf (silent, 99, true), "unlit");
}

TEST_F (VumeterTest, TakesTheStatesValuesOverOnTheTick)
{
    VumeterComponent meter (false);
    meter.setSize (15, 100);
    const auto sine = Sine (512, 1.0f);
    meter.ProcessBlock (sine.data(), 512, 44100, 1.0f);

    EXPECT_EQ (meter.GetDrawLevelDb(), -100.0f);                                     // not before the tick
    meter.GuiTimerCallback (juce::Time (0), 0);                                      // no timer: every tick
    EXPECT_NEAR (meter.GetDrawLevelDb(), -3.01f + 20.0f * std::log10 (0.25f), 0.1f); // one block of a 4-block window
    EXPECT_EQ (meter.GetDrawPeakDb(), meter.GetDrawLevelDb());

    for (int block = 0; block < 3; ++block)
        meter.ProcessBlock (sine.data(), 512, 44100, 1.0f);

    meter.GuiTimerCallback (juce::Time (0), 0);
    EXPECT_NEAR (meter.GetDrawLevelDb(), -3.01f, 0.1f);

    // Silence: the level drops at once, the peak is held for 44 blocks.
    const std::vector<float> silence (512, 0.0f);

    for (int block = 0; block < 4; ++block)
        meter.ProcessBlock (silence.data(), 512, 44100, 1.0f);

    meter.GuiTimerCallback (juce::Time (0), 0);
    EXPECT_LT (meter.GetDrawLevelDb(), -1000.0f);
    EXPECT_NEAR (meter.GetDrawPeakDb(), -3.01f, 0.1f);
}

TEST_F (VumeterTest, MetersSpreadTheirRefreshesOverTheTimersTicks)
{
    GuiTimer timer (15);
    std::vector<std::unique_ptr<VumeterComponent>> meters;

    for (int i = 0; i < 4; ++i)
    {
        meters.push_back (std::make_unique<VumeterComponent> (i % 2 == 1));
        meters.back()->setSize (15, 100);
        meters.back()->SetGuiTimer (&timer);
    }

    const auto sine = Sine (4096, 1.0f);

    for (int tick = 1; tick <= 16; ++tick)
    {
        timer.timerCallback(); // advances the tick count; the meters are not its clients

        for (auto& meter : meters)
        {
            meter->ProcessBlock (sine.data(), 4096, 44100, tick % 2 == 0 ? 1.0f : 0.5f);
            const float before = meter->GetDrawLevelDb();
            meter->GuiTimerCallback (juce::Time (0), 0);
            const bool onPhase = timer.GetTickCount() % 8 == (int) ((meter->GetSerial() / 2) % 8);

            if (onPhase)
                EXPECT_EQ (meter->GetDrawLevelDb(), meter->GetState().GetLevelDb()) << "tick " << tick;
            else
                EXPECT_EQ (meter->GetDrawLevelDb(), before) << "tick " << tick;
        }
    }

    // Consecutive serials 2k and 2k + 1 share a phase.
    EXPECT_EQ (meters[1]->GetSerial(), meters[0]->GetSerial() + 1);
}

TEST_F (VumeterTest, PaintsTheBarFromTheTakenOverValues)
{
    renderer->PrepareImages (100);
    VumeterComponent meter (false);
    meter.setSize (15, 100);
    const auto sine = Sine (4096, 1.0f);
    meter.ProcessBlock (sine.data(), 4096, 44100, 1.0f);
    meter.GuiTimerCallback (juce::Time (0), 0);

    const auto snapshot = meter.createComponentSnapshot (meter.getLocalBounds());
    const int top = 100 - VumeterRenderer::PixelsFor (meter.GetDrawLevelDb(), 100, -72.0f);
    EXPECT_EQ (RowOf (snapshot, top), "lit");
    EXPECT_EQ (RowOf (snapshot, top - 1), "unlit");
}
} // namespace
} // namespace Work::Testing
