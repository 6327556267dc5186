// A scripted session that uses every looper command while counting heap
// allocations and mutex locks on the thread that posts and processes: both must
// stay at zero. This binary replaces the global allocation functions, so it is
// built on its own. Under the sanitizers, which own malloc and the pthread
// functions, only operator new and delete are counted.

#include "engine/audio/AudioCallbackThread.h"
#include "engine/looper/EngineSettings.h"
#include "engine/looper/LooperMixerLink.h"
#include "engine/loops/Part.h"
#include "engine/looper/TornavelLooper.h"
#include "support/DataPoolFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under ASan or TSan only the replaced operator new and delete count; the malloc and mutex hooks
// below are left out.
#define TORNAVEL_COUNT_MALLOC 0
#else
#define TORNAVEL_COUNT_MALLOC 1
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace
{
// The initial-exec model lets the hooked malloc read this flag without going through lazy TLS
// setup, which could itself allocate.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool counting = false;
// Shared by all threads, but only threads inside a CountingScope add to them; relaxed order is
// enough for tallies read after the work.
std::atomic<int> allocations { 0 }, locks { 0 };

void Count() noexcept
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

/** Counts on this thread for its lifetime. */
struct CountingScope
{
    CountingScope() noexcept { counting = true; }
    ~CountingScope() noexcept { counting = false; }
};
} // namespace

// A zero-size request asks malloc for 1 byte so it still gets its own pointer, and failure throws
// as the standard form does. Where malloc is hooked too, one new counts twice.
void* operator new (std::size_t size)
{
    Count();

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Array new forwards to scalar new, so it counts the same way.
void* operator new[] (std::size_t size) { return operator new (size); }
// The nothrow form hands back malloc's null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    Count();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
// Kept out of line: inlined beside the replaced operator new, GCC 12 takes the free
// for a mismatch with the new it can see.
[[gnu::noinline]] void operator delete (void* p) noexcept
{
    // Deleting null is not counted, matching free below.
    if (p != nullptr)
        Count();

    std::free (p);
}
// Array and sized deletes forward to the plain one, so each counts once there.
void operator delete[] (void* p) noexcept { operator delete (p); }
void operator delete (void* p, std::size_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::size_t) noexcept { operator delete (p); }

#if TORNAVEL_COUNT_MALLOC
// Each hook counts, then calls glibc's own entry point directly, so the allocation path needs no
// symbol lookup.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        Count();
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size)
    {
        Count();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        Count();
        return __libc_realloc (p, size);
    }

    // free of null does nothing and is not counted.
    void free (void* p)
    {
        if (p != nullptr)
            Count();

        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        // The next definition is looked up on the first call and kept in a function-local static.
        static const Lock next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

        // Only locks on a counting thread are counted; the lock itself goes through in every case.
        if (counting)
            locks.fetch_add (1, std::memory_order_relaxed);

        return next (mutex);
    }
}
#endif

namespace
{
using namespace Work;
using L = TornavelLooper;

// A mixer link with two buses whose setters do nothing, so bus and to-main commands have a link to
// call.
struct Mixer : LooperMixerLink
{
    int GetBusCount() const override { return 2; }
    void SetActiveOutputs (int, uint32_t) override {}
    void SetBusToMain (int, bool) override {}
};

// Owns what one scripted run needs; pool is declared before looper, so it is built before it and
// torn down after it.
class Session
{
public:
    Session()
    {
        settings.latencyCompensationMs = 0;
        settings.recordingFollowsCursor = true;
        settings.loopDivision = 4;
        looper.SetAudioDevice (nullptr, 64, 32, 48000);
        looper.SetMixerLink (&mixer);

        // A constant 0.25 input gives the recordings a signal.
        for (auto& c : inputs)
            c.assign (bs, 0.25f);

        for (auto& c : outputs)
            c.assign (bs, 0.0f);
    }

    /** Posts (as audio-thread widgets do) and processes one block, counting both. */
    template <typename Posts>
    void Block (Posts&& posts)
    {
        const float* in[2] = { inputs[0].data(), inputs[1].data() };
        float* out[8];

        for (int c = 0; c < 8; ++c)
            out[c] = outputs[c].data();

        AudioTimeInfo info;
        // bs is 480 samples, 10 ms at 48000 Hz, so block times step by 10 ms from 5000.
        info.blockTimeMs = 5000 + block * 10;
        info.sampleRate = 48000.0f;
        // Commands posted in this block take the block time as their timestamp.
        const uint32_t now = (uint32_t) info.blockTimeMs;

        {
            // Only posting and processing run as the audio thread and are counted; Drain below
            // runs uncounted, as the message thread would.
            ScopedAudioCallbackThread audioThread;
            CountingScope scope;
            posts (looper, now);
            looper.Process (in, out, bs, &info);
        }

        ++block;
        Drain();
    }

    void Blocks (int n)
    {
        for (int i = 0; i < n; ++i)
            Block ([] (L&, uint32_t) {});
    }

    // Empties the notification, text and snapshot rings after every block so they do not fill up
    // across the session.
    void Drain()
    {
        while (auto* n = looper.GetNextNotification())
        {
            if (n->code == L::NotifyResetLoopsConfirmed)
                looper.ResetLoops(); // message thread, with the audio callback held out

            ++notifications;
        }

        while (looper.GetNextTextMessage() != nullptr)
            ++texts;

        // Snapshots are only taken off the ring.
        while (looper.GetNextSnapshot() != nullptr)
        {
        }
    }

    Testing::ScopedDataPool pool { 8u << 20 };
    EngineSettings settings;
    Mixer mixer;
    L looper { 2, 8, false, settings };
    int bs = 480;
    int64_t block = 0;
    int notifications = 0, texts = 0;
    std::vector<float> inputs[2], outputs[8];
};
} // namespace

// Drives the looper's commands from the audio thread through recording, overdubs, hand-overs, undo
// and redo, stopping while recording, and a reset that needs a confirmation.
TEST (LooperRealtime, EveryCommandRunsWithoutAllocatingOrLocking)
{
    Session s;
    // The baseline is read after Session's setup, so its allocations are not counted.
    const int allocationsBefore = allocations.load(), locksBefore = locks.load();

    s.Block (
        [] (L& l, uint32_t t)
        {
            l.PostPunchInOut (0, 1, 0, t, 0);
            l.PostUndo();
        }); // main loop
    s.Blocks (6);
    s.Block ([] (L& l, uint32_t t) { l.PostPunchInOut (0, 1, 0, t, 0); });
    s.Blocks (3);
    s.Block (
        [] (L& l, uint32_t)
        {
            l.PostMultiplyDuration();
            l.PostAddDuration();
            l.PostLoopDivision();
            l.PostNonRhythmicalLoops();
            l.PostNonRhythmicalLoops();
            l.PostMute (1, 2);
            l.PostSolo (2, 1);
            l.PostSolo (2, 0);
            l.PostSelectMixBus (3, 1);
            l.PostToMain (1, 2);
            l.PostSetMidiClockSync (0);
            l.PostResetMix();
            l.PostTextMessage ("a text from the audio thread");
            l.PostChangePlaybackDirection (2);
        });
    s.Block ([] (L& l, uint32_t) { l.PostChangePlaybackDirection (2); });
    s.Block ([] (L& l, uint32_t t) { l.PostPunchInOut (1, 1, 0, t + 3, 0); }); // secondary loop
    s.Blocks (3);
    s.Block ([] (L& l, uint32_t t) { l.PostMoveCursor (0, true, t, 0); }); // hand-over
    s.Blocks (3);
    s.Block ([] (L& l, uint32_t t) { l.PostSelectLoopChannel (6, t, 0); }); // hand-over
    s.Blocks (3);
    s.Block ([] (L& l, uint32_t) { l.PostUndo(); }); // undo while recording
    s.Blocks (3);
    s.Block (
        [] (L& l, uint32_t)
        {
            l.PostRedo();
            l.PostUndo();
            l.PostRedo();
            l.PostEraseChannel (0);
            l.PostUndo();
        });
    s.Block ([] (L& l, uint32_t) { l.PostNonRhythmicalLoops(); });
    s.Block ([] (L& l, uint32_t t) { l.PostPunchInOut (0, 1, 0, t, 0); }); // non-rhythmical loop
    s.Blocks (3);
    s.Block ([] (L& l, uint32_t t) { l.PostPunchInOut (0, 1, 0, t, 0); });
    s.Blocks (3);
    s.Block ([] (L& l, uint32_t t) { l.PostPlayResync (t, 0); });
    s.Blocks (3);
    s.Block ([] (L& l, uint32_t t) { l.PostPunchInOut (1, 1, 0, t, 0); });
    s.Block ([] (L& l, uint32_t t) { l.PostStartStop (t, 0); }); // stop while recording
    s.Blocks (6);
    s.Block (
        [] (L& l, uint32_t t)
        {
            l.PostPlayResync (t, 0);
            l.PostStartStop (t, 0);
        });
    s.Blocks (3);
    s.Block ([] (L& l, uint32_t) { l.PostResetLoops(); }); // stopped: asks for confirmation
    s.Block ([] (L& l, uint32_t) { l.PostUndo(); });       // cancels
    s.Block ([] (L& l, uint32_t) { l.PostResetLoops(); });
    s.Block ([] (L& l, uint32_t) { l.PostCommand ({ 1017 }); }); // cancels
    s.Block ([] (L& l, uint32_t) { l.PostResetLoops(); });
    s.Block (
        [] (L& l, uint32_t)
        {
            l.PostResetLoops();
            l.PostUndo();
        }); // confirms; the undo waits
    s.Blocks (2);

    EXPECT_EQ (allocations.load() - allocationsBefore, 0);
    EXPECT_EQ (locks.load() - locksBefore, 0);
    EXPECT_GE (s.texts, 5) << "refusals were reported";
    EXPECT_GT (s.notifications, 10);
    // Drain called ResetLoops on the confirmation, which leaves the current part without a main
    // loop.
    EXPECT_EQ (s.looper.GetCurrentPart().GetMainLoop(), nullptr) << "the session ends with a confirmed reset";

    // The counters see what they must see.
    {
        // Proves the hooks work: new plus delete add at least 2, and where the malloc hooks exist
        // the lock_guard on a std::mutex must add exactly one lock.
        CountingScope scope;
        delete new int (1);
#if TORNAVEL_COUNT_MALLOC
        std::mutex mutex;
        std::lock_guard<std::mutex> lock (mutex);
#endif
    }

#if TORNAVEL_COUNT_MALLOC
    // The session added no locks, so the difference is that one lock alone.
    EXPECT_EQ (locks.load() - locksBefore, 1);
#endif

    EXPECT_GE (allocations.load() - allocationsBefore, 2);
}
