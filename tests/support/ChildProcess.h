#pragma once

#include <functional>
#include <string>

namespace Work::Testing
{
/** Runs inChild in a forked child process (for what must not touch the test's own
    process: a change of user, a namespace) and returns the text it returned, with a
    note when the child did not end well. */
std::string RunInChild (const std::function<std::string()>& inChild);
} // namespace Work::Testing
