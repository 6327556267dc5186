#pragma once

#include "core/GuiTimer.h"
#include "ui/GuiTestSupport.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/transport/SecondWindow.h"
#include "ui/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Work::Testing
{
/** A looper that holds a main loop and waits for the reset's confirmation, and the
    confirmation window shown for it. */
class SecondWindowFixture : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        windowHolder = std::make_unique<SecondWindow> (heldKeys);
        harness.RecordMainLoop (20);
        harness.StartStop();
        harness.Run (20);
        ASSERT_FALSE (harness.looper->IsPlaying());

        // The first reset request makes the looper wait for the second.
        harness.Post ([] (TornavelLooper& l) { return l.PostResetLoops(); });
        ASSERT_TRUE (Saw (TornavelLooper::NotifyConfirmationRequested));
        windowHolder->setSize (90, 90);
        windowHolder->ResetAndShow();
    }

    void TearDown() override
    {
        windowHolder.reset();
        GuiTest::TearDown();
    }

    /** Runs a few blocks and tells whether the looper pushed the code. */
    bool Saw (int code)
    {
        harness.Run (3);

        for (size_t b = harness.notifications.size() - 3; b < harness.notifications.size(); ++b)
            for (auto& n : harness.notifications[b])
                if (n.code == code)
                    return true;

        return false;
    }

    /** After one press has confirmed: once the user interface has reset the loops (as
        it does on notification 2002), nothing follows, neither a new request nor a
        refusal text. */
    void ExpectNothingAfterTheConfirmation (OpenedAudioDevice* audio)
    {
        harness.looper->ResetLoops();

        for (int b = 0; b < 3; ++b)
        {
            if (audio != nullptr)
                audio->RunBlock();

            EXPECT_EQ (CodesOfBlocks (harness, 1), std::vector<int>());
            EXPECT_EQ (harness.LastTexts(), std::vector<std::string>());
        }
    }

    /** A press and release of the left mouse button on the component, through the
        window's peer as the windowing system delivers them. */
    void ClickWithTheMouse (juce::Component& component)
    {
        auto* peer = windowHolder->getPeer();
        ASSERT_NE (peer, nullptr);

        // The framework reads the pointer's position from the display: put it there.
        juce::Desktop::setMousePosition (component.getScreenBounds().getCentre());
        const auto position =
            peer->getComponent().getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();
        auto send = [&] (juce::ModifierKeys mods, int64_t time)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time);
        };

        const auto now = juce::Time::currentTimeMillis();
        send ({}, now);
        send (juce::ModifierKeys::leftButtonModifier, now + 1);
        send ({}, now + 60);
    }

    LooperHarness harness;
    HeldKeys heldKeys;
    std::unique_ptr<SecondWindow> windowHolder;
};
} // namespace Work::Testing
