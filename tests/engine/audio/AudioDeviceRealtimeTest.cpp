// Proves that the audio path allocates nothing and takes no lock: every heap
// allocation and mutex acquisition made while the audio device runs its clients is
// counted. This binary replaces operator new, malloc and pthread_mutex_lock, so it
// is built on its own and never with the sanitizers (which replace them too).

#include "core/NowMs.h"
#include "engine/audio/AudioCallbackThread.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/LevelMeterState.h"
#include "engine/audio/MainAudio.h"
#include "engine/looper/EngineSettings.h"
#include "engine/looper/TornavelLooper.h"
#include "engine/mixer/GainTables.h"
#include "engine/mixer/MixerChannelSet.h"
#include "support/DataPoolFixture.h"
#include "support/ManualAudioDevice.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <mutex>
#include <new>

// Counts, per thread, every malloc, calloc, realloc, operator new and pthread_mutex_lock made
// while Work::IsAudioCallbackThread() is true. It does so by defining those functions here and
// forwarding each call to glibc's own entry points, or to the next pthread_mutex_lock that dlsym
// finds. The first two tests read the thread-local counters before a run and expect them unchanged
// after it: first for a device pumped with a mixer-and-meter client, then for the whole MainAudio
// host playing a looper session on a fake clock. The last test checks that the counters do see
// allocations and locks inside a ScopedAudioCallbackThread and ignore those outside it.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
// Thread-local, so each thread counts only its own audio-callback work; the manual device is
// pumped on the test's own thread, which reads these same counters back.
thread_local int64_t audioThreadAllocations = 0;
thread_local int64_t audioThreadLocks = 0;

// Shared by every allocation hook: it counts only while the calling thread is marked as the audio
// callback thread, so setup and teardown allocations on the test thread are not counted.
void CountAllocation() noexcept
{
    if (Work::IsAudioCallbackThread())
        ++audioThreadAllocations;
}
} // namespace

extern "C" void* malloc (size_t n)
{
    CountAllocation();
    // Forwards to __libc_malloc rather than malloc, which would recurse into this function.
    return __libc_malloc (n);
}

extern "C" void* calloc (size_t count, size_t n)
{
    CountAllocation();
    return __libc_calloc (count, n);
}

extern "C" void* realloc (void* p, size_t n)
{
    // Counted on every call, whether the block grows, shrinks or moves.
    CountAllocation();
    return __libc_realloc (p, n);
}

// Interposed so that std::mutex and juce::CriticalSection acquisitions on the audio thread are
// counted too; the real function is the next definition after this one in symbol lookup order.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // Looked up once, by a function-local static, on the first lock taken after start-up.
    static const auto realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (Work::IsAudioCallbackThread())
        ++audioThreadLocks;

    return realLock (mutex);
}

void* operator new (size_t n)
{
    CountAllocation();

    // A zero-byte request becomes one byte: operator new must return a non-null pointer for size
    // 0, while malloc(0) may return null, which would throw bad_alloc here.
    if (void* p = __libc_malloc (n == 0 ? 1 : n))
        return p;

    throw std::bad_alloc();
}

// Array new goes through the scalar replacement, so it is counted once there.
void* operator new[] (size_t n) { return operator new (n); }

// Frees are not counted, since only acquiring memory is measured; they go straight to __libc_free,
// pairing with the __libc_malloc in operator new.
void operator delete (void* p) noexcept { __libc_free (p); }

void operator delete[] (void* p) noexcept { __libc_free (p); }

void operator delete (void* p, size_t) noexcept { __libc_free (p); }

void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }

namespace Work
{
namespace
{
/** The mixer and meter part of the host's block: 8 loop channels, a bus, 12 meters. */
struct MixerClient : public AudioCallbackClient, public PreAudioCallbackClient
{
    MixerClient()
    {
        // Channels and buffers are all built on the test thread before the device opens, so the
        // callbacks find them ready.
        loops.Build (8, false, true, 1);
        buses.Build (1, true, false, 0);
        loopBuffers.Build (8, 4096);
    }

    void PreAudioCallback() override
    {
        // Parameter changes arrive between blocks, as the widgets' actions make them.
        ++block;
        auto* first = loops.GetChannel (0);
        // Mute flips every 7 blocks, volume cycles through 0 to 127, channel 1's active outputs
        // flip every 5 blocks and the bus mute every 11, so every parameter changes many times
        // over the run.
        first->GetMuteListener()->SetMute ((block / 7) % 2);
        first->GetVolumeListener()->SetVolume ((int32_t) (block % 128));
        loops.GetChannel (1)->GetActiveOutputListener()->SetActiveOutputs ((block / 5) % 2 == 0 ? 1 : 0);
        buses.GetChannel (0)->GetMuteListener()->SetMute ((block / 11) % 2);
    }

    void AudioCallback (const float** inputs, float** outputs, int numSamples, const AudioTimeInfo* info) override
    {
        // Only the first numSamples samples are cleared and refilled; each of the 8 loop channels
        // takes input c % 2 at half level, so the channels alternate left and right.
        loopBuffers.Clear (numSamples);
        float** loopChannels = loopBuffers.GetChannels();

        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < numSamples; ++i)
                loopChannels[c][i] = inputs[c % 2][i] * 0.5f;

        // The rate passed to the meters is truncated to a whole number.
        const int rate = (int) info->sampleRate;

        // Meters 0 and 1 read the inputs, 2 to 9 the loop channels with each channel's volume
        // gain, and 10 and 11 the outputs after the bus.
        for (int i = 0; i < 2; ++i)
            meters[i].ProcessBlock (inputs[i], numSamples, rate, 1.0f);

        for (int c = 0; c < 8; ++c)
        {
            auto* processor = loops.GetChannel (c)->GetMonoToMultipleStereo();
            const float* in[] = { loopChannels[c] };
            processor->Process (in, outputs, numSamples, info);
            meters[2 + c].ProcessBlock (loopChannels[c], numSamples, rate, processor->GetVolumeGain());
        }

        // The bus runs in place on the outputs once all 8 loop channels have been processed into
        // them.
        buses.GetChannel (0)->GetStereoToStereo()->ProcessInPlace (outputs, numSamples);

        for (int i = 0; i < 2; ++i)
            meters[10 + i].ProcessBlock (outputs[i], numSamples, rate, 1.0f);
    }

    MixerChannelSet loops, buses;
    BufferPatch loopBuffers;
    LevelMeterState meters[12];
    int64_t block = 0;
};

TEST (AudioDeviceRealtimeTest, TheDeviceMixerAndMetersNeitherAllocateNorLock)
{
    Testing::CountingAllocator allocator;
    Testing::ScopedGlobalAllocator scope (allocator);
    // The tables are created before the device runs and destroyed only after it has closed.
    ASSERT_TRUE (PanTable::CreateInstance());
    ASSERT_TRUE (VolumeTable::CreateInstance());
    ASSERT_TRUE (BalanceTable::CreateInstance());

    // Counted from here: the counters are the thread's, and other tests (or an
    // earlier repetition) may have moved them.
    const int64_t allocationsBefore = audioThreadAllocations;
    const int64_t locksBefore = audioThreadLocks;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        juce::PropertySet userSettings;
        AudioDevice device (&userSettings);
        auto type = std::make_unique<Testing::ManualAudioDeviceType> (std::vector<Testing::ManualDeviceProfile> { {} });
        auto* manualType = type.get();
        device.GetDeviceManager().addAudioDeviceType (std::move (type));
        // No audio server: every check is refused at once (waited for on a loaded machine too).
        device.SetServerCheck ([] { return false; }, Testing::refusalWaitMs);

        MixerClient client;
        device.AddPreAudioCallbackClient (&client);
        device.AddAudioCallbackClient (&client);
        ASSERT_EQ (device.Open (2, 2, 4096, false), juce::String());

        const std::vector<std::vector<float>> inputs (2, std::vector<float> (4096, 0.25f));
        // Blocks up to 4096 fit the size the device was opened with; 4097 is over it and 0 is
        // empty. Five of the seven sizes reach the clients, so 199 active rounds give 995 blocks.
        const int sizes[] = { 64, 256, 512, 4096, 4097, 0, 1 };

        for (int round = 0; round < 200; ++round)
        {
            // Disabling for round 100 holds out all seven of that round's blocks, and Enable
            // restores the device before round 101.
            if (round == 100)
                device.Disable();

            for (int n : sizes)
                ASSERT_TRUE (manualType->GetDevice()->Pump (n, inputs));

            if (round == 100)
                device.Enable();
        }

        EXPECT_EQ (client.block, 200 * 5 - 5); // one round held out; 4097 and 0 reach no client
        device.Close();
    }

    BalanceTable::DestroyInstance();
    VolumeTable::DestroyInstance();
    PanTable::DestroyInstance();

    // The counters belong to the thread that pumped the device: this one.
    EXPECT_EQ (audioThreadAllocations - allocationsBefore, 0);
    EXPECT_EQ (audioThreadLocks - locksBefore, 0);
}

// Read by FakeClock, which SetClockForTesting installs as the time source.
int64_t fakeNow = 0;

int64_t FakeClock() noexcept { return fakeNow; }

TEST (AudioDeviceRealtimeTest, TheWholeHostCallbackNeitherAllocatesNorLocks)
{
    // 16u << 20 is 16,777,216 bytes.
    Testing::ScopedDataPool pool (16u << 20);
    ASSERT_TRUE (PanTable::CreateInstance());
    ASSERT_TRUE (VolumeTable::CreateInstance());
    ASSERT_TRUE (BalanceTable::CreateInstance());
    fakeNow = 1000000;
    SetClockForTesting (FakeClock);

    const int64_t allocationsBefore = audioThreadAllocations;
    const int64_t locksBefore = audioThreadLocks;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        EngineSettings settings;
        settings.inputThru = true;
        juce::PropertySet userSettings;
        MainAudio host (&userSettings, settings);
        Testing::ManualDeviceProfile profile;
        // 480 samples at the profile's default 48000 Hz last 10 ms, the step that pump adds to the
        // fake clock for each block.
        profile.bufferSize = 480;
        auto type =
            std::make_unique<Testing::ManualAudioDeviceType> (std::vector<Testing::ManualDeviceProfile> { profile });
        auto* manualType = type.get();
        host.GetAudioDevice().GetDeviceManager().addAudioDeviceType (std::move (type));
        host.GetAudioDevice().SetServerCheck ([] { return false; },
                                              Testing::refusalWaitMs); // no server: refused at once
        host.CreateLooper (2, false, 8, 1);

        // Laid out as in MixerClient: inputs, then the 8 loop channels, then the outputs.
        LevelMeterState meters[12];

        for (int i = 0; i < 2; ++i)
        {
            host.AddInputMeter (&meters[i]);
            host.AddOutputMeter (&meters[10 + i]);
        }

        for (int c = 0; c < 8; ++c)
            host.AddLoopChannelMeter (&meters[2 + c]);

        host.Start();
        // Lets the messages queued by Start be handled before any block is pumped.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        auto* looper = host.GetLooper();
        const std::vector<std::vector<float>> inputs (2, std::vector<float> (480, 0.25f));
        auto pump = [&] (int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                fakeNow += 10;
                ASSERT_TRUE (manualType->GetDevice()->Pump (480, inputs));
            }
        };

        // A session: main loop, loops on several channels, mute, solo, bus, undo,
        // redo, direction, length changes, stop and start.
        const auto now = [&] { return (uint32_t) fakeNow; };
        looper->PostPunchInOut (0, 1, 0, now(), 0);
        pump (30);
        looper->PostPunchInOut (0, 1, 0, now(), 0);
        pump (10);

        for (int c = 1; c < 8; ++c)
        {
            looper->PostSelectLoopChannel (c, now(), 0);
            pump (2);
            looper->PostPunchInOut (c % 2, 1, 0, now(), 0);
            pump (20);
            looper->PostPunchInOut (c % 2, 1, 0, now(), 0);
            pump (5);
        }

        looper->PostMute (2, 1);
        looper->PostSolo (3, 1);
        looper->PostSelectMixBus (4, 0);
        pump (20);
        looper->PostUndo();
        pump (10);
        looper->PostRedo();
        pump (10);
        looper->PostChangePlaybackDirection (1);
        pump (10);
        looper->PostMultiplyDuration();
        pump (10);
        looper->PostAddDuration();
        pump (10);
        looper->PostStartStop (now(), 0);
        pump (20);
        looper->PostStartStop (now(), 0);
        pump (50);

        // The session did happen: the transport started and stopped, channels were silenced.
        int notifications = 0;

        // Drains the looper's notification queue on the test thread.
        while (looper->GetNextNotification() != nullptr)
            ++notifications;

        EXPECT_GT (notifications, 5);
        host.Stop();
    }

    // Read only after the host is destroyed, so its teardown is inside the measured span as well.
    EXPECT_EQ (audioThreadAllocations - allocationsBefore, 0);
    EXPECT_EQ (audioThreadLocks - locksBefore, 0);

    // The real clock is restored and the tables destroyed after the checks, in reverse order of
    // creation.
    SetClockForTesting (nullptr);
    BalanceTable::DestroyInstance();
    VolumeTable::DestroyInstance();
    PanTable::DestroyInstance();
}

TEST (AudioDeviceRealtimeTest, TheCountersSeeWhatTheAudioThreadDoes)
{
    const int64_t allocationsBefore = audioThreadAllocations;
    const int64_t locksBefore = audioThreadLocks;
    std::mutex mutex;
    juce::CriticalSection section;
    {
        // While this object lives, the test thread counts as the audio thread: new and malloc make
        // 2 allocations, and std::mutex and juce::ScopedLock make 2 locks; delete and free add
        // nothing.
        const ScopedAudioCallbackThread audioThread;
        auto* p = new int (3);
        delete p;
        std::free (std::malloc (16));
        const std::lock_guard<std::mutex> lock (mutex);
        const juce::ScopedLock juceLock (section);
    }
    // Outside the scope, this allocation and lock leave the counters alone, so the totals stay at
    // 2 and 2.
    std::free (std::malloc (16));
    const std::lock_guard<std::mutex> lock (mutex);
    EXPECT_EQ (audioThreadAllocations - allocationsBefore, 2);
    EXPECT_EQ (audioThreadLocks - locksBefore, 2);
}
} // namespace
} // namespace Work
