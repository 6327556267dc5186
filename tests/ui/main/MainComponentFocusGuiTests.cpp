#include "engine/loops/Part.h"
#include "ui/DesktopWindowSupport.h"
#include "ui/main/MainViewFixture.h"
#include "ui/transport/SecondWindow.h"

namespace Work
{
namespace
{
/** A top-level window that wants the keyboard, as the framework's windows do. */
struct DesktopWindow : juce::Component
{
    explicit DesktopWindow (juce::Rectangle<int> bounds)
    {
        setWantsKeyboardFocus (true);
        setBounds (bounds);
        addToDesktop (0);
        setVisible (true);
    }

    ~DesktopWindow() override
    {
        removeAllChildren();
        removeFromDesktop();
    }
};

class MainComponentTests : public Testing::MainViewFixture
{
protected:
    /** The view in a window of its own, with the keyboard focus. */
    std::unique_ptr<DesktopWindow> ShowViewWithFocus()
    {
        auto window = std::make_unique<DesktopWindow> (view->getLocalBounds());
        window->addAndMakeVisible (*view);
        view->grabKeyboardFocus();
        EXPECT_TRUE (view->hasKeyboardFocus (false));
        return window;
    }
};

TEST_F (MainComponentTests, TheViewGetsTheKeyboardBackWhenTheConfirmationHidesAndOnAnyClick)
{
    using K = juce::KeyPress;
    RecordMainLoopAndStop();
    auto windowHolder = ShowViewWithFocus();
    auto& window = *windowHolder;
    auto& confirmation = view->GetConfirmationWindow();

    // Shown in front, the confirmation takes the keyboard; Escape hands it back.
    view->keyPressed (K (K::deleteKey));
    Run (2);
    Tick();
    ASSERT_TRUE (confirmation.isVisible());
    EXPECT_FALSE (view->hasKeyboardFocus (true));
    confirmation.keyPressed (K (K::escapeKey));
    Run (2);
    Tick();
    EXPECT_FALSE (confirmation.isVisible());
    EXPECT_TRUE (view->hasKeyboardFocus (false));

    // Hidden by the looper's side (here: another command cancels the request).
    Release (*view);
    view->keyPressed (K (K::deleteKey));
    Run (2);
    Tick();
    ASSERT_TRUE (confirmation.isVisible());
    view->keyPressed (K (K::rightKey));
    Run (2);
    Tick();
    EXPECT_FALSE (confirmation.isVisible());
    EXPECT_TRUE (view->hasKeyboardFocus (false));

    // A widget that took the focus gives it back at the next click anywhere in the view.
    auto& button = *view->GetTransport().GetStartStopButton();
    button.grabKeyboardFocus();
    ASSERT_TRUE (button.hasKeyboardFocus (false));

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto centre = button.getScreenBounds().getCentre();
    juce::Desktop::setMousePosition (centre);
    const auto position = window.getLocalPoint (nullptr, centre).toFloat();
    const auto now = juce::Time::currentTimeMillis();

    for (auto [mods, time] : { std::pair { juce::ModifierKeys(), now },
                               std::pair { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), now + 1 },
                               std::pair { juce::ModifierKeys(), now + 60 } })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);

    EXPECT_TRUE (view->hasKeyboardFocus (false));

    // The framework gives the focus to the window itself, as when the window becomes
    // active again: the view takes it over.
    window.grabKeyboardFocus();
    ASSERT_TRUE (window.hasKeyboardFocus (false));
    EXPECT_TRUE (Work::GuiTest::DispatchMessagesUntil ([&] { return view->hasKeyboardFocus (false); }));
}

TEST_F (MainComponentTests, AKeyHeldWhileTheFocusLeftIsNotHeldWhenTheFocusComesBack)
{
    using K = juce::KeyPress;
    RecordMainLoopAndStop();
    const auto window = ShowViewWithFocus();
    DesktopWindow other ({ 0, 0, 200, 200 }); // another window of the program, as the MIDI log

    // Space held starts the transport; the focus goes to the other window while it is
    // held, and the release happens there, unseen by the view. (No key-state change
    // reaches the view here: the release check would look at the real keyboard.)
    view->keyPressed (K (K::spaceKey));
    view->keyPressed (K (K::spaceKey));
    Run (20);
    Tick();
    ASSERT_TRUE (looper->IsPlaying());
    ASSERT_TRUE (view->GetHeldKeys().IsHeld (K::spaceKey));

    other.grabKeyboardFocus();
    ASSERT_TRUE (Work::GuiTest::DispatchMessagesUntil ([&] { return other.hasKeyboardFocus (false); }));
    EXPECT_TRUE (Work::GuiTest::DispatchMessagesUntil ([&] { return !view->GetHeldKeys().IsAnyHeld(); }));

    // Back in the view, the next press of space is a press: it stops the transport.
    view->grabKeyboardFocus();
    ASSERT_TRUE (Work::GuiTest::DispatchMessagesUntil ([&] { return view->hasKeyboardFocus (false); }));
    view->keyPressed (K (K::spaceKey));
    Run (20);
    Tick();
    EXPECT_FALSE (looper->IsPlaying());

    // A Delete held into the confirmation window it opened stays held there.
    view->keyPressed (K (K::deleteKey));
    Run (2);
    Tick();
    ASSERT_TRUE (view->GetConfirmationWindow().isVisible());
    EXPECT_TRUE (
        Work::GuiTest::DispatchMessagesUntil ([&] { return view->GetConfirmationWindow().hasKeyboardFocus (true); }));
    Work::GuiTest::DispatchMessages(); // the focus change is told
    EXPECT_TRUE (view->GetHeldKeys().IsHeld (K::deleteKey));
    view->GetConfirmationWindow().keyPressed (K (K::escapeKey));
}
} // namespace
} // namespace Work
