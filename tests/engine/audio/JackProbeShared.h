#pragma once

#include <atomic>
#include <cstddef>

namespace Work
{
/**
    What the JACK test and its probe client (a program of its own) share, laid out
    in one memory mapping: the probe plays a sine into the program's inputs and
    records the program's first output; the test reads what was recorded.

    The probe runs in a process of its own, as any other JACK client beside the
    program does. JACK hands the ports' buffers from one client to the next through
    its own wake-ups, which ThreadSanitizer cannot see; within one process it would
    take every sample passed between the probe and the program for a race.
*/
struct JackProbeShared
{
    static constexpr int sampleRate = 48000;
    static constexpr size_t capacity = sampleRate * 4; // samples recorded at most
    static constexpr float amplitude = 0.5f;
    static constexpr double frequency = 375.0; // a whole number of periods in every 256 samples

    enum State : int
    {
        opening,
        running,
        failed
    };

    std::atomic<int> state { opening };   // written by the probe
    std::atomic<bool> playing { true };   // the sine, or silence; written by the test
    std::atomic<bool> quit { false };     // written by the test
    std::atomic<size_t> capturedCount { 0 }; // written by the probe's audio thread
    float captured[capacity];             // [0, capturedCount) written, then left alone

    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free);
};
} // namespace Work
