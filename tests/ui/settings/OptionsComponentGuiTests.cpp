#include "core/NowMs.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/ServerAnswerWatch.h"
#include "support/ManualAudioDevice.h"
#include "ui/JuceGuiEnvironment.h"
#include "ui/settings/AudioSelectorComponent.h"
#include "ui/settings/MainSettings.h"
#include "ui/settings/MainSettingsPropertyPanel.h"
#include "ui/settings/OptionsComponent.h"
#include "ui/settings/OptionsDialogWindow.h"

#include <gtest/gtest.h>

#include <thread>

namespace Work
{
namespace
{
class OptionsComponentTest : public ::testing::Test
{
protected:
    OptionsComponentTest()
    {
        device.GetDeviceManager().addAudioDeviceType (
            std::make_unique<Testing::ManualAudioDeviceType> (std::vector<Testing::ManualDeviceProfile> { {} }));

        // No audio server: every check is refused at once (waited for on a loaded machine too).
        device.SetServerCheck ([] { return false; }, Testing::refusalWaitMs);
    }

    ~OptionsComponentTest() override { folder.deleteRecursively(); }

    juce::File folder = GuiTest::MakeTempFolder ("tornavel-options");
    MainSettings settings { folder };
    AudioDevice device { nullptr };
};

TEST_F (OptionsComponentTest, TheDialogHoldsTheOpenFlagAndWritesTheSettingsWhenItCloses)
{
    int rebuilds = 0;
    settings.SetContentRebuilder ([&] { ++rebuilds; });
    GuiTest::DispatchMessages();

    auto options = std::make_unique<OptionsComponent> (settings, device, 2, 2);
    EXPECT_TRUE (settings.IsOptionsDialogOpen());
    EXPECT_EQ (options->getWidth(), 700);
    EXPECT_EQ (options->getHeight(), 670);
    ASSERT_EQ (options->getNumTabs(), 2);
    EXPECT_EQ (options->getTabBackgroundColour (0), juce::Colours::orange);
    EXPECT_EQ (options->getTabBackgroundColour (1), juce::Colours::beige);

    auto* mainPanel = dynamic_cast<MainSettingsPropertyPanel*> (options->getTabContentComponent (0));
    ASSERT_NE (mainPanel, nullptr);
    EXPECT_EQ (mainPanel->getSectionNames().size(), 3);

    auto* selector = dynamic_cast<AudioSelectorComponent*> (options->getTabContentComponent (1));
    ASSERT_NE (selector, nullptr);
    auto* audioPanel = dynamic_cast<AudioSettingsPropertyPanel*> (selector->GetExtraChild());
    ASSERT_NE (audioPanel, nullptr);
    EXPECT_EQ (audioPanel->getSectionNames().size(), 2);

    selector->setSize (600, 400);
    // The framework's selector then fits its own height to what it shows.
    EXPECT_EQ (selector->GetSelector().getBounds().withHeight (284), juce::Rectangle<int> (8, 8, 584, 284));
    EXPECT_EQ (audioPanel->getBounds(), juce::Rectangle<int> (8, 292, 584, 100));

    // A change made in the dialog rebuilds at once; closing writes it to the file.
    auto* thru = settings.GetBoolItem (MainSettings::inputThru);
    thru->GetValue() = thru->GetChoices()[1];
    GuiTest::DispatchMessages();
    EXPECT_EQ (rebuilds, 1);
    EXPECT_TRUE (settings.GetEngineSettings().inputThru.load());

    options.reset();
    EXPECT_FALSE (settings.IsOptionsDialogOpen());

    auto xml = juce::XmlDocument::parse (settings.GetUserSettings()->GetFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), MainSettings::itemCount);
    auto* entry = xml->getChildByAttribute ("name", thru->GetKey());
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("val"), thru->GetChoices()[1]);
}

TEST_F (OptionsComponentTest, TheRowsOfTheAudioTabNeverOverlap)
{
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    OptionsComponent options (settings, device, 2, 2);
    auto& audio = *dynamic_cast<AudioSelectorComponent*> (options.getTabContentComponent (1));
    const auto& selector = audio.GetSelector();
    const auto& extra = *audio.GetExtraChild();

    options.setSize (OptionsComponent::minimumWidth, 2000);
    const int allRows = selector.getHeight(); // room enough: every row of the device shows

    // At the minimum size every row shows, above the audio settings.
    options.setSize (OptionsComponent::minimumWidth, options.GetMinimumHeight());
    EXPECT_EQ (selector.getHeight(), allRows);
    EXPECT_LE (selector.getBottom() + 8, extra.getY());
    EXPECT_LE (extra.getBottom(), audio.getHeight());

    // Smaller still (only by hand, the dialog refuses it) the settings go down, not over.
    for (int height : { options.GetMinimumHeight() - 1, 400, 256, 50 })
    {
        options.setSize (208, height);
        EXPECT_LE (selector.getBottom(), extra.getY()) << height;
    }

    device.Close();
}

TEST_F (OptionsComponentTest, TheDialogCannotBeMadeSmallerThanItsContentNeeds)
{
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    OptionsComponent options (settings, device, 2, 2);
    {
        OptionsDialogWindow window (options, "options", juce::Colours::black, nullptr);
        EXPECT_EQ (options.getWidth(), 700);
        EXPECT_EQ (options.getHeight(), 670);

        // By the corner resizer or a window manager, which keep to the constrainer ...
        window.setBoundsConstrained ({ 0, 0, 208, 256 });
        EXPECT_EQ (options.getWidth(), OptionsComponent::minimumWidth);
        EXPECT_EQ (options.getHeight(), options.GetMinimumHeight());

        // ... and from outside, which the window undoes.
        window.setBounds (0, 0, 208, 256);
        EXPECT_EQ (options.getWidth(), OptionsComponent::minimumWidth);
        EXPECT_EQ (options.getHeight(), options.GetMinimumHeight());

        window.setSize (900, 900);
        EXPECT_EQ (window.getHeight(), 900);
    }

    device.Close();
}

TEST_F (OptionsComponentTest, AServerThatDoesNotAnswerPutsANoteInPlaceOfTheSelectorInsteadOfWaiting)
{
    // A check of the server that waits until it is released, as a JACK client
    // library waits for a server that was paused (Ctrl+Z) or hangs.
    juce::WaitableEvent released { true };
    device.SetServerCheck ([&released] { return released.wait (-1); });

    // Should the tab wait for the check after all, it fails the test instead of hanging it.
    std::thread watchdog ([&released] { released.wait (12000) ? void() : released.signal(); });

    const auto madeWithin = [this] (bool expectSelector)
    {
        const auto from = juce::Time::getMillisecondCounter();
        AudioSelectorComponent audio (device, 2, 2, new juce::Component());
        // The note comes without waiting for the check (the first also loads the fonts);
        // the framework's selector takes longer to build under the sanitizers.
        EXPECT_LT (juce::Time::getMillisecondCounter() - from, expectSelector ? 2000u : 250u);
        EXPECT_EQ (audio.ShowsSelector(), expectSelector);

        if (expectSelector)
            return;

        auto* note = dynamic_cast<juce::Label*> (&audio.GetSelector());
        ASSERT_NE (note, nullptr);
        EXPECT_TRUE (note->getText().contains ("does not answer"));

        // The note keeps its own height, with the extra child in its usual place.
        audio.setSize (600, 400);
        EXPECT_EQ (audio.GetSelector().getHeight(), 60);
        EXPECT_EQ (audio.GetExtraChild()->getY(), 292);
    };

    {
        SCOPED_TRACE ("the check does not return");
        madeWithin (false);
    }

    {
        SCOPED_TRACE ("the check still waits");
        madeWithin (false);
    }

    released.signal();
    watchdog.join();

    for (int wait = 0; wait < 500 && device.IsBusy(); ++wait)
        juce::Thread::sleep (10);

    ASSERT_FALSE (device.IsBusy());
    SCOPED_TRACE ("the server answers again");
    madeWithin (true);
}

TEST_F (OptionsComponentTest, ASelectorShownGivesWayToTheNoteOnceTheServerStopsAnswering)
{
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    AudioSelectorComponent audio (device, 2, 2, new juce::Component());
    ASSERT_TRUE (audio.ShowsSelector());

    // A check of the audio host (a try while no device runs) that waits.
    juce::WaitableEvent released { true };
    device.SetServerCheck ([&released] { return released.wait (10000); });
    device.CloseDevice();
    juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 50); // the last answer no longer holds
    EXPECT_FALSE (device.ServerAnswers (0));

    const auto from = juce::Time::getMillisecondCounter();

    while (audio.ShowsSelector() && juce::Time::getMillisecondCounter() - from < 5000)
        GuiTest::DispatchMessages();

    EXPECT_FALSE (audio.ShowsSelector());
    EXPECT_LT (juce::Time::getMillisecondCounter() - from, 1000u);
    EXPECT_TRUE (audio.GetNote().isVisible());
    EXPECT_FALSE (audio.GetSelector().isEnabled());

    released.signal();

    for (int wait = 0; wait < 500 && device.IsBusy(); ++wait)
        juce::Thread::sleep (10);
}

TEST_F (OptionsComponentTest, TheSelectorComesByItselfOnceTheServerAnswersAgain)
{
    // A server that stays paused until released; 12 s at most, so that a tab that
    // waits for it fails the test instead of hanging it.
    juce::WaitableEvent answers { true };
    device.SetServerCheck ([&answers] { return answers.wait (12000); });

    // The tab opens at once, and the note comes within a quarter of a second (a
    // healthy server answers well before): a little more here, for a loaded machine.
    const auto opened = juce::Time::getMillisecondCounter();
    AudioSelectorComponent audio (device, 2, 2, new juce::Component());
    EXPECT_LT (juce::Time::getMillisecondCounter() - opened, 250u);
    ASSERT_FALSE (audio.ShowsSelector());
    EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return audio.GetNote().isVisible(); }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - opened, 350u);
    EXPECT_TRUE (audio.GetNote().getText().contains ("(JACK) does not answer")) << audio.GetNote().getText();

    GuiTest::DispatchMessages (600);
    EXPECT_FALSE (audio.ShowsSelector());

    answers.signal();
    const auto from = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return audio.ShowsSelector(); }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - from, 1000u);
    EXPECT_FALSE (audio.GetNote().isVisible());
    EXPECT_NE (dynamic_cast<juce::AudioDeviceSelectorComponent*> (&audio.GetSelector()), nullptr);
    EXPECT_LE (audio.GetSelector().getBottom() + 8, audio.GetExtraChild()->getY());
}

int64_t fakeNow = 0;

int64_t FakeClock() noexcept { return fakeNow; }

/** The tab on a device of an audio server (JACK), whose blocks the test plays on
    a clock of its own: 480 samples at 48 kHz, a block every 10 ms. */
class ServerSelectorTest : public ::testing::Test
{
protected:
    ServerSelectorTest()
    {
        fakeNow = 1000000;
        SetClockForTesting (FakeClock);
        Testing::ManualDeviceProfile profile;
        profile.bufferSize = 480;
        auto type = std::make_unique<Testing::ManualAudioDeviceType> (
            std::vector<Testing::ManualDeviceProfile> { profile }, "JACK");
        manualType = type.get();
        device.GetDeviceManager().addAudioDeviceType (std::move (type));
        device.SetServerCheck ([] { return true; });
    }

    ~ServerSelectorTest() override
    {
        device.Close();
        SetClockForTesting (nullptr);
    }

    /** Blocks for ms, then the tab's timer runs for a while (the clock stands still). */
    void Blocks (int64_t ms)
    {
        for (int64_t t = 0; t < ms; t += 10)
        {
            fakeNow += 10;
            ASSERT_TRUE (manualType->GetDevice()->Pump (480));
        }

        GuiTest::DispatchMessages (4 * AudioSelectorComponent::holdCheckMs);
    }

    /** No block for ms, then the tab's timer runs for a while. */
    void Gap (int64_t ms)
    {
        fakeNow += ms;
        GuiTest::DispatchMessages (4 * AudioSelectorComponent::holdCheckMs);
    }

    AudioDevice device { nullptr };
    Testing::ManualAudioDeviceType* manualType = nullptr;
};

TEST_F (ServerSelectorTest, BlocksThatStopHoldTheSelectorWithinFiftyMillisecondsLateOnesDoNotAndItComesBack)
{
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    Blocks (100);
    AudioSelectorComponent audio (device, 2, 2, new juce::Component());
    audio.setSize (600, 400);
    audio.setVisible (true);
    ASSERT_TRUE (audio.ShowsSelector());

    struct Step
    {
        const char* name;
        bool blocks; ///< blocks for ms; else none for ms
        int64_t ms;
        bool usable;
    };

    const Step steps[] = {
        { "playing", true, 100, true },
        { "a block late under load, by four periods", false, 40, true },
        { "playing on", true, 20, true },
        { "stopped for 50 ms", false, 50, false },
        { "back for 100 ms: held on, no blink", true, 100, false },
        { "back for 300 ms", true, 200, true },
        { "late blocks in a row", false, 45, true },
        { "one more on time", true, 10, true },
        { "and late again", false, 45, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.blocks ? Blocks (step.ms) : Gap (step.ms);
        ASSERT_EQ (audio.ShowsSelector(), step.usable);
        EXPECT_EQ (audio.GetSelector().isEnabled(), step.usable);
        EXPECT_EQ (audio.GetNote().isVisible(), !step.usable);

        // A held selector lies under the note, which takes every click on it.
        const auto centre = audio.GetSelector().getBounds().getCentre();
        EXPECT_EQ (audio.getComponentAt (centre) == &audio.GetNote(), !step.usable);
    }
}

TEST_F (OptionsComponentTest, ACheckOfAnotherServerHoldsNeitherTheSelectorNorTheLinesWhileTheDevicePlays)
{
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    AudioSelectorComponent audio (device, 2, 2, new juce::Component());
    ASSERT_TRUE (audio.ShowsSelector());

    // A JACK check that waits (a paused server) while a device of another type plays.
    juce::WaitableEvent released { true };
    device.SetServerCheck ([&released] { return released.wait (10000); });
    juce::Thread::sleep ((int) AudioDevice::freshAnswerMs + 50); // the last answer no longer holds
    ASSERT_FALSE (device.ServerAnswers (0));

    GuiTest::DispatchMessages ((int) ServerAnswerWatch::slowCheckMs + 200);
    ASSERT_TRUE (device.IsBusy());
    EXPECT_TRUE (audio.ShowsSelector());
    EXPECT_FALSE (audio.GetNote().isVisible());
    EXPECT_FALSE (device.ServerDoesNotAnswer()); // what the status lines follow

    released.signal();
    EXPECT_TRUE (GuiTest::DispatchMessagesUntil ([&] { return !device.IsBusy(); }));
}

juce::ComboBox* FindComboBox (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box->isVisible())
            return box;

        if (auto* box = FindComboBox (*child))
            return box;
    }

    return nullptr;
}

TEST_F (ServerSelectorTest, AMenuThatOpensAfterTheHoldBeganIsClosedAndNoChoiceReachesTheDeviceManager)
{
    ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());
    Blocks (100);
    AudioSelectorComponent audio (device, 2, 2, new juce::Component());
    audio.setSize (600, 400);
    audio.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    audio.setVisible (true);
    ASSERT_TRUE (audio.ShowsSelector());
    auto* box = FindComboBox (audio.GetSelector());
    ASSERT_NE (box, nullptr);
    const int chosen = box->getSelectedId();
    const auto setup = device.GetDeviceManager().getAudioDeviceSetup();
    auto* running = device.GetDeviceManager().getCurrentAudioDevice();

    // The server pauses and the selector is held; the box was pressed just before,
    // and opens its menu a message later, over the held box.
    Gap (50);
    ASSERT_FALSE (audio.ShowsSelector());
    box->showPopup();
    ASSERT_TRUE (box->isPopupActive());
    ASSERT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    GuiTest::DispatchMessages (4 * AudioSelectorComponent::holdCheckMs);
    EXPECT_FALSE (box->isPopupActive());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (box->getSelectedId(), chosen);
    EXPECT_EQ (device.GetDeviceManager().getCurrentAudioDevice(), running);
    EXPECT_TRUE (device.GetDeviceManager().getAudioDeviceSetup() == setup);
    audio.removeFromDesktop();
}

TEST_F (OptionsComponentTest, TheSelectorFillsTheComponentWithoutAnExtraChild)
{
    AudioSelectorComponent selector (device, 2, 2, nullptr);
    EXPECT_EQ (selector.getWidth(), 600);
    selector.setSize (300, 200);
    EXPECT_EQ (selector.GetSelector().getBounds().withHeight (184), juce::Rectangle<int> (8, 8, 284, 184));
}
} // namespace
} // namespace Work
