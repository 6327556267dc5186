/*
 * Acts as a window manager for one window in tests, over its own X connection. It watches the root
 * window for minimise requests and the window for map events. The constructor marks the window
 * normal. Each HandleEvents call drains the queued events: an iconic WM_CHANGE_STATE request marks
 * the window iconic and unmaps it, and a later map marks it normal again. Without a display,
 * HandleEvents does nothing.
 */
#include "app/MinimisingWindowManager.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Work::Testing
{
struct MinimisingWindowManager::Connection
{
    Display* display = nullptr;
    Window window = 0;
    Atom changeState = 0, state = 0;

    // WM_STATE holds two 32-bit items, the state and an icon window (here 0), and has the WM_STATE
    // atom as its own type.
    void SetState (long value)
    {
        const long data[] = { value, 0 };
        XChangeProperty (display, window, state, state, 32, PropModeReplace, (const unsigned char*) data, 2);
    }
};

MinimisingWindowManager::MinimisingWindowManager (void* window) : connection (std::make_unique<Connection>())
{
    auto& x = *connection;
    x.display = XOpenDisplay (nullptr);

    if (x.display == nullptr)
        return;

    x.window = (Window) window;
    x.changeState = XInternAtom (x.display, "WM_CHANGE_STATE", False);
    x.state = XInternAtom (x.display, "WM_STATE", False);

    // The request goes to the root window; the map to the window itself.
    XSelectInput (x.display, DefaultRootWindow (x.display), SubstructureNotifyMask);
    XSelectInput (x.display, x.window, StructureNotifyMask);
    x.SetState (NormalState);
    XSync (x.display, False);
}

MinimisingWindowManager::~MinimisingWindowManager()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool MinimisingWindowManager::IsConnected() const noexcept { return connection->display != nullptr; }

void MinimisingWindowManager::HandleEvents()
{
    auto& x = *connection;

    if (x.display == nullptr)
        return;

    while (XPending (x.display) > 0)
    {
        XEvent event;
        XNextEvent (x.display, &event);

        if (event.type == ClientMessage && event.xclient.window == x.window &&
            event.xclient.message_type == x.changeState && event.xclient.data.l[0] == IconicState)
        {
            x.SetState (IconicState);
            XUnmapWindow (x.display, x.window);
        }
        else if (event.type == MapNotify && event.xmap.window == x.window)
        {
            x.SetState (NormalState);
        }
    }

    // Sends the property changes and the unmap to the server before control returns to the test.
    XSync (x.display, False);
}
} // namespace Work::Testing
