#pragma once

#include <memory>

namespace Work::Testing
{
/**
    Minimising as a window manager does it, for one top-level window under a bare X
    server: a request to minimise the window (WM_CHANGE_STATE, iconic) unmaps it and
    marks it iconic in WM_STATE; once the window is mapped again it is marked normal.
    Nothing else on the display is touched. Events are handled when HandleEvents is
    called, from the test's dispatch loop.
*/
class MinimisingWindowManager
{
public:
    /** window is the X window of a top-level component (its native handle). */
    explicit MinimisingWindowManager (void* window);
    ~MinimisingWindowManager();

    /** False when the display could not be opened. */
    bool IsConnected() const noexcept;

    void HandleEvents();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace Work::Testing
