/*
 * Measures how long a program takes to answer drag-and-drop messages on X11. A background thread
 * finds the program's viewable top-level window by process id and sends it one XdndEnter. It then
 * repeatedly sends XdndPosition and times the wait for each XdndStatus reply. The thread and
 * callers share atomics: answers counts replies, longestMs holds the slowest round trip,
 * waitingSince marks a round still open, and quit stops the loop. Callers use WaitForAnswers
 * first, then TakeLongestMs.
 */
#include "WindowRoundTrip.h"

#include "core/NowMs.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>

#include <poll.h>

namespace Work::JackTest
{
namespace
{
// Interval between repeated XdndPosition messages while a round is unanswered.
constexpr int64_t resendMs = 20;

// The program's window may go (a quit) while a message is on its way to it.
int IgnoreErrors (Display*, XErrorEvent*) { return 0; }

/** The viewable top-level window whose _NET_WM_PID is pid, or 0. */
Window FindWindow (Display* display, pid_t pid)
{
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    // On failure the caller just retries 50 ms later.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                &data) == Success &&
            data != nullptr)
        {
            XWindowAttributes attributes {};

            // Xlib hands back format-32 property data as an array of long, hence the unsigned long
            // read; windows that are not mapped are skipped.
            if (format == 32 && items == 1 && (pid_t) * reinterpret_cast<unsigned long*> (data) == pid &&
                XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found = children[i];

            XFree (data);
        }
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

// Layout: l[0] is the source window, l[3] is the timestamp, and l1, l2 and l4 carry
// message-specific fields.
void SendToWindow (Display* display, Window to, Window from, Atom type, long l1, long l2, long l4)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) from;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = CurrentTime;
    event.xclient.data.l[4] = l4;
    XSendEvent (display, to, False, NoEventMask, &event);
    // Flushes so the message leaves now, since Run then blocks in poll rather than in Xlib.
    XFlush (display);
}
} // namespace

WindowRoundTrip::WindowRoundTrip (pid_t program) : pid (program), thread ([this] { Run(); }) {}

WindowRoundTrip::~WindowRoundTrip()
{
    // Every loop in Run checks quit, so join returns after at most one 50 ms sleep or one short
    // poll.
    quit.store (true);
    thread.join();
}

bool WindowRoundTrip::WaitForAnswers (int timeoutMs)
{
    const auto until = NowMs() + timeoutMs;

    while (answers.load() < 3)
    {
        if (NowMs() >= until)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    // Discards the maximum from these first three rounds, so the next TakeLongestMs covers only
    // later rounds.
    TakeLongestMs();
    return true;
}

int64_t WindowRoundTrip::TakeLongestMs()
{
    const auto since = waitingSince.load();
    // A round still open counts with its elapsed time. For example, sent at 1000 and now 1300 with
    // longestMs 40, the result is 300.
    const auto pending = since > 0 ? NowMs() - since : 0;
    return std::max (longestMs.exchange (0), pending);
}

void WindowRoundTrip::Run()
{
    XSetErrorHandler (IgnoreErrors);
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // An unmapped 1x1 window used as the source id, where the program's statuses are delivered.
    const Window self = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const Atom enter = XInternAtom (display, "XdndEnter", False);
    const Atom position = XInternAtom (display, "XdndPosition", False);
    const Atom status = XInternAtom (display, "XdndStatus", False);
    const Atom copy = XInternAtom (display, "XdndActionCopy", False);
    const Atom noType = XInternAtom (display, "application/x-tornavel-round-trip", False);
    Window window = 0;

    while (!quit.load() && window == 0)
    {
        window = FindWindow (display, pid);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    // Version 3, one type offered, which the program does not take.
    if (window != 0)
        SendToWindow (display, window, self, enter, 3L << 24, (long) noType, 0);

    while (!quit.load() && window != 0)
    {
        const auto sent = NowMs();
        waitingSince.store (sent);
        // Back-dated so the first position goes out at once.
        auto lastSent = sent - resendMs;
        bool answered = false;

        while (!quit.load() && !answered)
        {
            // Not every position is answered: around a device change some statuses
            // never arrive. The position goes again every resendMs until one is
            // answered, and the wait counts from the first, so that only a thread
            // that answers none of them counts as waiting.
            if (NowMs() - lastSent >= resendMs)
            {
                lastSent = NowMs();
                // Packs root coordinates x=10, y=10 into one long, with copy as the requested
                // action.
                SendToWindow (display, window, self, position, 0, (10 << 16) | 10, (long) copy);
            }

            pollfd readable { ConnectionNumber (display), POLLIN, 0 };

            // Waits up to 5 ms for input only when nothing is queued, so resends and the quit
            // check stay prompt.
            if (XPending (display) == 0)
                poll (&readable, 1, 5);

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                answered = answered || (event.type == ClientMessage && event.xclient.message_type == status);
            }
        }

        // Only reached when quit was set before any reply.
        if (!answered)
            break;

        const auto took = NowMs() - sent;
        waitingSince.store (0);
        int64_t longest = longestMs.load();

        // Retries when another thread changed longestMs, for example TakeLongestMs resetting it to
        // 0, and stops once longest is at least took.
        while (took > longest && !longestMs.compare_exchange_weak (longest, took))
        {
        }

        answers.fetch_add (1);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    XDestroyWindow (display, self);
    XCloseDisplay (display);
}
} // namespace Work::JackTest
