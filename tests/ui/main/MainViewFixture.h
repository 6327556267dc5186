#pragma once

#include "core/NowMs.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/EngineSettings.h"
#include "engine/looper/LooperGuiSide.h"
#include "engine/looper/TornavelLooper.h"
#include "engine/mixer/GainTables.h"
#include "support/DataPoolFixture.h"
#include "ui/GuiTestSupport.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/main/MainComponent.h"
#include "ui/widgets/FadeLabelComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Work::Testing
{
/** A main view over a real audio host and looper, driven block by block, on a clock
    of its own. */
class MainViewFixture : public GuiTest
{
protected:
    static inline int64_t fakeNow = 0;

    static int64_t FakeClock() noexcept { return fakeNow; }

    void SetUp() override
    {
        fakeNow = 5000000;
        SetClockForTesting (FakeClock);
        ASSERT_TRUE (PanTable::CreateInstance());
        ASSERT_TRUE (VolumeTable::CreateInstance());
        ASSERT_TRUE (BalanceTable::CreateInstance());
        GuiTest::SetUp();
        settings.latencyCompensationMs = 0;
        hostHolder = std::make_unique<MainAudio> (nullptr, settings);
        hostHolder->CreateLooper (2, false, 8, 1);
        looper = hostHolder->GetLooper();
        side = std::make_unique<LooperGuiSide> (*looper, hostHolder->GetAudioDevice(), *hostHolder);
        view = std::make_unique<MainComponent> (*hostHolder, side.get(), nullptr, TransportComponent::Options());
        hostHolder->SetView (view.get());
        view->setSize (1200, 800);
    }

    void TearDown() override
    {
        hostHolder->SetView (nullptr);
        view.reset();
        side.reset();
        hostHolder->DestroyLooper();
        hostHolder.reset();
        GuiTest::TearDown();
        BalanceTable::DestroyInstance();
        VolumeTable::DestroyInstance();
        PanTable::DestroyInstance();
        SetClockForTesting (nullptr);
    }

    /** Blocks of 480 samples (10 ms) with the inputs at 0.5, as the device runs them. */
    void Run (int blocks)
    {
        std::vector<float> in (480, 0.5f), out0 (480), out1 (480);

        for (int b = 0; b < blocks; ++b)
        {
            fakeNow += 10;
            const float* ins[] = { in.data(), in.data() };
            float* outs[] = { out0.data(), out1.data() };
            AudioTimeInfo info;
            info.blockTimeMs = fakeNow;
            info.sampleRate = 48000.0f;
            const ScopedAudioCallbackThread audioThread;
            hostHolder->AudioCallback (ins, outs, 480, &info);
        }
    }

    /** The looper's user-interface side's tick and the view's own. */
    void Tick()
    {
        fakeNow += 15;
        side->GuiTimerCallback (juce::Time (fakeNow), 0);
        view->GuiTimerCallback (juce::Time (fakeNow), 0);
    }

    void RecordMainLoop()
    {
        {
            const ScopedAudioCallbackThread audioThread;
            looper->PostPunchInOut (0, 1, 0, (uint32_t) fakeNow, 0);
        }
        Run (20);
        {
            const ScopedAudioCallbackThread audioThread;
            looper->PostPunchInOut (0, 1, 0, (uint32_t) fakeNow, 0);
        }
        Run (5);
    }

    juce::String MessageText() { return view->GetMessageLabel().GetLabel().getText(); }

    /** A recorded main loop and the transport stopped again. */
    void RecordMainLoopAndStop()
    {
        RecordMainLoop();
        {
            const ScopedAudioCallbackThread audioThread;
            looper->PostStartStop ((uint32_t) fakeNow, 0);
        }
        Run (20);
        Tick();
        ASSERT_FALSE (looper->IsPlaying());
    }

    /** The key as X11 delivers a held key: pressed again and again, and now and then
        a release that the next press follows at once. */
    void PressAndHold (juce::Component& target, int keyCode, int repeats)
    {
        for (int i = 0; i <= repeats; ++i)
        {
            if (i % 2 == 1)
            {
                EXPECT_FALSE (target.keyStateChanged (false));
            }

            EXPECT_FALSE (target.keyPressed (juce::KeyPress (keyCode)));
        }
    }

    /** The key goes up: the key-state change, then the messages run until the release
        check (a timer) has believed it. */
    void Release (juce::Component& target)
    {
        EXPECT_FALSE (target.keyStateChanged (false));
        EXPECT_TRUE (Work::GuiTest::DispatchMessagesUntil ([this] { return !view->GetHeldKeys().IsAnyHeld(); }));
    }

    Testing::ScopedDataPool pool { 8u << 20 };
    EngineSettings settings;
    std::unique_ptr<MainAudio> hostHolder;
    TornavelLooper* looper = nullptr;
    std::unique_ptr<LooperGuiSide> side;
    std::unique_ptr<MainComponent> view;
};
} // namespace Work::Testing
