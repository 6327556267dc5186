#pragma once

namespace Work
{
/**
    Marks the current thread as running the audio callback for the lifetime of the
    object. Code that is reachable from both the audio thread and the message
    thread asks IsAudioThread() to pick the right queue; the flag is thread-local,
    so asking costs no synchronisation.

    The audio device opens one scope around every callback; tests that drive audio
    code directly open one themselves.
*/
class AudioThreadScope
{
public:
    AudioThreadScope () noexcept
        : previous (insideCallback)
    {
        insideCallback = true;
    }
    ~AudioThreadScope () noexcept { insideCallback = previous; }

    AudioThreadScope (const AudioThreadScope&) = delete;
    AudioThreadScope& operator= (const AudioThreadScope&) = delete;

    /** True while the calling thread is inside an audio callback. */
    static bool IsAudioThread () noexcept { return insideCallback; }

private:
    static inline thread_local bool insideCallback = false;
    bool previous;
};
} // namespace Work
