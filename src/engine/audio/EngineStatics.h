#pragma once

#include <cstdint>

namespace Work
{
/**
    The engine's statics: the audio-data pool and the mixer's gain tables, started
    after the core services and stopped before them. Message thread, while no audio
    device is open.
*/

/** Creates the pool, reserves poolBytes, then the pan, volume and balance tables.
    Returns false when a table could not be made. */
bool InitialiseAudioEngine (void* unused, uint32_t poolBytes, bool flag);

/** Destroys the tables, releases and destroys the pool. */
void ShutdownAudioEngine();

/** Reserves the pool again with another size (after a failed reservation). */
bool ReserveDataMemory (void* unused, uint32_t poolBytes);

/** True when the pool holds its memory. */
bool IsDataMemoryReady();
} // namespace Work
