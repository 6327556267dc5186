// The JACK test's probe client, a program of its own: a JACK client with two
// outputs playing a sine and two inputs, the first of which it records, while it
// is connected, into the memory it shares with the test (see JackProbeShared.h).
//
// Usage: tornavel_jack_probe CLIENT-NAME
// The shared memory comes as file descriptor 3 (an anonymous file of the test's).
// The probe ends when the test sets quit; its keeper ends it when the test's
// process is gone (see JackTestKeeper.cpp).

#include "JackProbeShared.h"

#include <jack/jack.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
struct Probe
{
    Work::JackProbeShared* shared = nullptr;
    jack_port_t* outs[2] = {};
    jack_port_t* ins[2] = {};
    uint64_t played = 0;
};

int Process (jack_nframes_t n, void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);
    auto& shared = *probe.shared;
    const float level = shared.playing.load() ? shared.amplitude : 0.0f;

    for (int c = 0; c < 2; ++c)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (probe.outs[c], n));

        for (jack_nframes_t i = 0; i < n; ++i)
            out[i] = (c == 0 ? level : -level) *
                     (float) std::sin (2.0 * M_PI * shared.frequency * (double) (probe.played + i) / shared.sampleRate);
    }

    probe.played += n;

    // Recorded from the moment the program's output is connected: a program that
    // is slow to open its device (a sanitizer build on a busy machine) does not
    // fill the recording with the silence before.
    if (jack_port_connected (probe.ins[0]) == 0)
        return 0;

    const auto* in = static_cast<const float*> (jack_port_get_buffer (probe.ins[0], n));
    size_t count = shared.capturedCount.load (std::memory_order_relaxed);

    for (jack_nframes_t i = 0; i < n && count < shared.capacity; ++i)
        shared.captured[count++] = in[i];

    shared.capturedCount.store (count, std::memory_order_release);
    return 0;
}

bool Open (jack_client_t* client, Probe& probe)
{
    for (int c = 0; c < 2; ++c)
    {
        const auto n = std::to_string (c + 1);
        probe.outs[c] =
            jack_port_register (client, ("play_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        probe.ins[c] =
            jack_port_register (client, ("capture_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        if (probe.outs[c] == nullptr || probe.ins[c] == nullptr)
            return false;
    }

    jack_set_process_callback (client, Process, &probe);
    return jack_activate (client) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    const int file = 3;
    void* memory = mmap (nullptr, sizeof (Work::JackProbeShared), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close (file);

    if (memory == MAP_FAILED)
        return 2;

    Probe probe;
    probe.shared = static_cast<Work::JackProbeShared*> (memory);
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});
    auto* client = jack_client_open (argv[1], JackNoStartServer, nullptr);

    if (client == nullptr || !Open (client, probe))
    {
        probe.shared->state.store (Work::JackProbeShared::failed);
        return 1;
    }

    probe.shared->state.store (Work::JackProbeShared::running);

    while (!probe.shared->quit.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    jack_client_close (client);
    return 0;
}
