#include "ui/window/X11Atoms.h"

#include <dlfcn.h>
#include <initializer_list>

namespace Work
{
bool CreateWindowManagerAtoms()
{
    // libX11 is loaded at run time, as the framework itself does, and stays loaded.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return false;

    // The connection stays open for the program's life: a server without other
    // clients resets when the last one leaves, and its atoms go with it.
    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return false;

    for (auto* name : { "WM_PROTOCOLS",
                        "WM_TAKE_FOCUS",
                        "WM_DELETE_WINDOW",
                        "WM_CHANGE_STATE",
                        "WM_STATE",
                        "_MOTIF_WM_HINTS",
                        "_NET_ACTIVE_WINDOW",
                        "_NET_FRAME_EXTENTS",
                        "_NET_WM_ALLOWED_ACTIONS",
                        "_NET_WM_PID",
                        "_NET_WM_PING",
                        "_NET_WM_STATE",
                        "_NET_WM_STATE_FULLSCREEN",
                        "_NET_WM_STATE_HIDDEN",
                        "_NET_WM_USER_TIME",
                        "_NET_WM_WINDOW_TYPE",
                        "_NET_WM_WINDOW_TYPE_COMBO",
                        "_NET_WM_WINDOW_TYPE_NORMAL",
                        "_NET_WORKAREA",
                        "_XEMBED",
                        "_XEMBED_INFO" })
        internAtom (display, name, 0);

    return true;
}
} // namespace Work
