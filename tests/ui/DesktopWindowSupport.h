#pragma once

#include "ui/window/X11Atoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace Work::Testing
{
/**
    Top-level windows under a bare X server (Xvfb without a window manager).

    While the test program loads, before any test or environment starts the
    framework: the window manager's atoms are created (see CreateWindowManagerAtoms),
    and the program passes for a standalone application, so that the framework
    installs its X error handlers as it does in the real application. Without them
    an X error about a window the framework has just let go of ends the program.
*/
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        CreateWindowManagerAtoms();
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
};

inline const WindowManagerAtoms windowManagerAtoms;

/**
    Deletes the framework's shutdown objects (the desktop and what hangs on it) after
    the last test, while the program is still whole. Left to the framework's own
    shutdown at exit, their list may already be gone when a framework initialiser
    with static storage ends.
*/
class DesktopShutdown : public ::testing::Environment
{
public:
    void TearDown() override { juce::DeletedAtShutdown::deleteAll(); }
};

inline ::testing::Environment* const desktopShutdown = ::testing::AddGlobalTestEnvironment (new DesktopShutdown());
} // namespace Work::Testing
