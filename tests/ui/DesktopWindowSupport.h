#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace Work::Testing
{
/**
    Top-level windows under a bare X server (Xvfb without a window manager).

    The framework looks up the window manager's atoms (WM_STATE, WM_PROTOCOLS,
    _NET_WM_STATE and others) only if they already exist, and then uses atom 0 in
    property requests when the server has none, which ends the program with an X
    error as soon as a window joins the desktop. A window manager creates these
    atoms; without one, this environment creates them before any test runs,
    through the X library the framework itself loads, while the test program is
    loaded (before any test or environment starts the framework). The connection
    stays open for the program's life: an X server that loses its last client
    resets and forgets its atoms.
*/
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (x11 == nullptr || std::getenv ("DISPLAY") == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (open != nullptr && intern != nullptr)
        {
            if (auto* display = open (nullptr))
            {
                for (auto* name :
                     { "WM_STATE", "WM_CHANGE_STATE", "WM_DELETE_WINDOW", "WM_PROTOCOLS", "WM_TAKE_FOCUS",
                       "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_PING",
                       "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
                       "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WORKAREA" })
                    intern (display, name, 0);
            }
        }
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
