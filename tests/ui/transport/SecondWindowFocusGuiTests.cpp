#include "ui/DesktopWindowSupport.h"
#include "ui/transport/SecondWindowFixture.h"

namespace Work
{
namespace
{
using SecondWindowTests = Testing::SecondWindowFixture;

TEST_F (SecondWindowTests, AMouseClickOnTheButtonConfirmsOnce)
{
    Testing::OpenedAudioDevice audio;
    GuiTimer timer (15);
    windowHolder->RegisterCommandClients (nullptr, &timer, &audio.device);

    // The press takes the command-object path; the release must not add a click.
    ClickWithTheMouse (windowHolder->GetContent().GetResetButton());
    audio.RunBlock();
    EXPECT_TRUE (Saw (TornavelLooper::NotifyResetLoopsConfirmed));
    ExpectNothingAfterTheConfirmation (&audio);

    windowHolder->UnregisterCommandClients (nullptr, &timer, &audio.device);
}
} // namespace
} // namespace Work
