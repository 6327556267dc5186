/*
 * Initialise and Shutdown bracket the pool and the three gain tables; the other two calls act on
 * the pool in between and return false while it does not exist.
 */
#include "engine/audio/EngineStatics.h"

#include "engine/pool/DataMemory.h"
#include "engine/mixer/GainTables.h"

namespace Work
{
bool InitialiseAudioEngine (void*, uint32_t poolBytes, bool flag)
{
    DataMemory::CreateInstance();

    if (auto* pool = DataMemory::GetInstance())
        pool->Reserve (poolBytes, flag);

    // Each table is made before the results are combined, so one failure does not stop the others;
    // the pool's reservation result is not part of the return.
    const bool pan = PanTable::CreateInstance();
    const bool volume = VolumeTable::CreateInstance();
    const bool balance = BalanceTable::CreateInstance();
    return pan && volume && balance;
}

void ShutdownAudioEngine()
{
    BalanceTable::DestroyInstance();
    PanTable::DestroyInstance();
    VolumeTable::DestroyInstance();

    if (auto* pool = DataMemory::GetInstance())
        pool->ReleasePool();

    DataMemory::DestroyInstance();
}

bool ReserveDataMemory (void*, uint32_t poolBytes)
{
    auto* pool = DataMemory::GetInstance();
    return pool != nullptr && pool->Reserve (poolBytes, true);
}

bool IsDataMemoryReady()
{
    auto* pool = DataMemory::GetInstance();
    return pool != nullptr && pool->IsReserved();
}
} // namespace Work
