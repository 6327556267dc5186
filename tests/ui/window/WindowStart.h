#pragma once

#include "ui/JuceGuiEnvironment.h"
#include "ui/window/MainAppWindow.h"

#include <gtest/gtest.h>

namespace Work::GuiTest
{
/** Waits until the window's start has opened its device, or has said that none
    could be opened: the opening follows the server check, whose answer can come a
    tick or more after the start on a loaded machine. */
inline void WaitForTheDevice (MainAppWindow& window)
{
    EXPECT_TRUE (DispatchMessagesUntil ([&window] { return !window.GetMainAudio().IsOpening(); }));
    DispatchMessages (100);
}
} // namespace Work::GuiTest
