#pragma once

namespace Work
{
/**
    Tells code that can be called from both the audio callback and the message thread
    which side it runs on. The audio device marks the scope in which it calls its
    clients (pre-audio actions and audio clients) with a ScopedAudioCallbackThread;
    the looper's posters use this to pick the command ring that belongs to the calling
    thread, so that every ring keeps a single producer.
*/
bool IsAudioCallbackThread() noexcept;

/** Marks the calling thread as the audio callback for the lifetime of the object. */
class ScopedAudioCallbackThread
{
public:
    ScopedAudioCallbackThread() noexcept;
    ~ScopedAudioCallbackThread() noexcept;

    ScopedAudioCallbackThread (const ScopedAudioCallbackThread&) = delete;
    ScopedAudioCallbackThread& operator= (const ScopedAudioCallbackThread&) = delete;

private:
    bool previous;
};
} // namespace Work
