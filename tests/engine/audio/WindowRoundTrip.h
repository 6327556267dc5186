#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include <sys/types.h>

namespace Work::JackTest
{
/**
    Measures, from outside, how long a program's message thread takes to answer:
    a drag-and-drop position message sent to the program's main window (found by
    its process id) is answered by a status message, which only the program's
    message thread sends. One round trip at a time, about every 10 ms, on an X
    connection and a thread of its own; the drag offers no type the program takes,
    so it changes nothing in the program.

    The longest wait counts a round trip still waiting for its answer, so a message
    thread that never answers again shows as an ever longer wait.
*/
class WindowRoundTrip
{
public:
    explicit WindowRoundTrip (pid_t program);
    ~WindowRoundTrip();

    /** Whether the program's window was found and has answered within timeoutMs. */
    bool WaitForAnswers (int timeoutMs);

    /** The longest wait for an answer since the last call (or since the first answer). */
    int64_t TakeLongestMs();

    /** Answers counted so far. */
    int Answers() const { return answers.load(); }

private:
    void Run();

    const pid_t pid;
    std::atomic<bool> quit { false };
    std::atomic<int> answers { 0 };
    std::atomic<int64_t> longestMs { 0 }, waitingSince { 0 };
    std::thread thread;
};
} // namespace Work::JackTest
