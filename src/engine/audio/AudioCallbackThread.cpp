/*
 * Keeps a per-thread flag that a scoped marker sets and then restores, so each thread answers only
 * for itself.
 */
#include "engine/audio/AudioCallbackThread.h"

namespace Work
{
namespace
{
thread_local bool inAudioCallback = false;
}

bool IsAudioCallbackThread() noexcept { return inAudioCallback; }

// Saves the previous value, so an inner marker's end leaves an outer marker's mark in place.
ScopedAudioCallbackThread::ScopedAudioCallbackThread() noexcept : previous (inAudioCallback) { inAudioCallback = true; }

ScopedAudioCallbackThread::~ScopedAudioCallbackThread() noexcept { inAudioCallback = previous; }
} // namespace Work
