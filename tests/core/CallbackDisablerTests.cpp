/*
 * Single-threaded tests of the CallbackDisabler Manager. A ScopedCallback reports through allowed
 * whether its work may run, and Disable, Enable and ScopedDisable act as holds that make it false.
 * The table of cases shows that holds are counted: the callback is allowed again only after each
 * Disable has met an Enable and each ScopedDisable has left scope, in either order. The second
 * test checks that a ScopedDisable taken while no callback is running returns at once.
 */
#include "core/CallbackDisabler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace Work;
using namespace Work::CallbackDisabler;

namespace
{
// Enters a callback scope and leaves it straight away, returning whether that callback would have
// been allowed to run.
bool callbackAllowed (Manager& manager)
{
    ScopedCallback callback (manager);
    return callback.allowed;
}
} // namespace

TEST (CallbackDisabler, HoldsKeepTheCallbackOutUntilAllAreReleased)
{
    struct Case
    {
        const char* name;
        std::function<bool (Manager&)> holdAndCall;
        bool expectedAllowed;
    };

    // Each case applies its holds to a fresh Manager and then asks whether a callback may run.
    const Case cases[] = {
        { "no hold", [] (Manager& m) { return callbackAllowed (m); }, true },
        { "disable",
          [] (Manager& m)
          {
              m.Disable();
              return callbackAllowed (m);
          },
          false },
        { "disable then enable",
          [] (Manager& m)
          {
              m.Disable();
              m.Enable();
              return callbackAllowed (m);
          },
          true },
        { "disable and scoped disable",
          [] (Manager& m)
          {
              m.Disable();
              {
                  ScopedDisable hold (m);
              }
              return callbackAllowed (m);
          },
          false },
        { "scoped disable inside disable, disable released first",
          [] (Manager& m)
          {
              m.Disable();
              // The scoped hold outlives the following Enable, so one hold is still in force when
              // the callback checks.
              ScopedDisable hold (m);
              m.Enable();
              return callbackAllowed (m);
          },
          false },
        { "scoped disable and disable both released",
          [] (Manager& m)
          {
              m.Disable();
              {
                  ScopedDisable hold (m);
              }
              m.Enable();
              return callbackAllowed (m);
          },
          true },
        { "two disables, one enable",
          [] (Manager& m)
          {
              m.Disable();
              m.Disable();
              // Two Disables need two Enables, so after one Enable one hold remains.
              m.Enable();
              return callbackAllowed (m);
          },
          false },
    };

    for (const auto& c : cases)
    {
        // A new Manager for each case keeps one case's holds out of the next.
        Manager manager;
        EXPECT_EQ (c.holdAndCall (manager), c.expectedAllowed) << c.name;
    }
}

TEST (CallbackDisabler, ScopedDisableReturnsAtOnceWhenNoCallbackRuns)
{
    Manager manager;
    EXPECT_TRUE (callbackAllowed (manager)); // a finished callback leaves nothing behind

    const auto start = std::chrono::steady_clock::now();
    {
        ScopedDisable hold (manager);
        EXPECT_FALSE (callbackAllowed (manager));
    }
    // The 50 ms bound tells an immediate return apart from a wait.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (50));
    // Leaving the hold's scope released it, so callbacks are allowed again.
    EXPECT_TRUE (callbackAllowed (manager));
}
