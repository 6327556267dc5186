/*
 * Sets up the process-wide allocator, audio-data pool and gain tables for a program without a
 * window, then builds the audio host with its looper. On teardown it releases only what it made,
 * in the reverse order.
 */
#include "engine/rig/EngineRig.h"

#include "core/MemorySystem.h"
#include "engine/mixer/GainTables.h"
#include "engine/pool/DataMemory.h"

namespace Work
{
EngineRig::Statics::Statics (uint32_t poolBytes)
{
    if (MemorySystem::globalAllocator == nullptr)
        ownsAllocator = MemorySystem::CreateSystemAllocator();

    // ownsPool is set only when CreateInstance actually produced a pool, so a failed creation is
    // never destroyed later.
    if (DataMemory::GetInstance() == nullptr)
    {
        DataMemory::CreateInstance();
        ownsPool = DataMemory::GetInstance() != nullptr;
    }

    // An unreserved pool is reserved whether or not it was made here; a pool that is already
    // reserved keeps its size.
    if (auto* pool = DataMemory::GetInstance(); pool != nullptr && !pool->IsReserved())
        pool->Reserve (poolBytes);

    // ownsTables is true only when all three tables were made.
    if (VolumeTable::GetInstance() == nullptr)
        ownsTables = PanTable::CreateInstance() && VolumeTable::CreateInstance() && BalanceTable::CreateInstance();
}

EngineRig::Statics::~Statics()
{
    // The tables go in the reverse of their creation order, then the pool, then the allocator.
    if (ownsTables)
    {
        BalanceTable::DestroyInstance();
        VolumeTable::DestroyInstance();
        PanTable::DestroyInstance();
    }

    if (ownsPool)
        DataMemory::DestroyInstance();

    if (ownsAllocator)
        MemorySystem::DestroyAllocator();
}

EngineRig::EngineRig (uint32_t poolBytes) : statics (poolBytes)
{
    host.CreateLooper (inputCount, false, loopChannelCount, 1);
}

EngineRig::~EngineRig()
{
    // Processing stops before the looper goes away.
    host.Stop();
    host.DestroyLooper();
}

bool EngineRig::IsReady() noexcept
{
    const auto* pool = DataMemory::GetInstance();
    return MemorySystem::globalAllocator != nullptr && pool != nullptr && pool->IsReserved() &&
           PanTable::GetInstance() != nullptr && VolumeTable::GetInstance() != nullptr &&
           BalanceTable::GetInstance() != nullptr;
}

void EngineRig::SetDeviceState (const juce::XmlElement& state)
{
    userSettings.setValue (AudioDevice::GetDeviceStateKey(), &state);
}
} // namespace Work
