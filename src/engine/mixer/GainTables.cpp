/*
 * Builds the mixer's three gain tables once in allocated memory and frees them again. Volume comes
 * from a fixed dB curve with exact ends, pan from a cosine and sine pair, and balance from the
 * finished volume table, so VolumeTable must be created first. Each CreateInstance returns true at
 * once when its table already exists. It stores the pointer only after every entry is written.
 */
#include "engine/mixer/GainTables.h"

#include "core/MemorySystem.h"
#include "core/SignalTools.h"

#include <cmath>

namespace Work
{
namespace
{
// The volume law's dB values of entries 1 to 126; entry 0 is silence, 127 unity.
// clang-format off
constexpr float volumeDecibels[126] = {
    -82.875f, -76.872f, -72.473f, -69.029f, -66.031f, -63.482f, -61.238f, -59.218f, -57.287f, -55.578f,
    -54.001f, -52.502f, -51.081f, -49.753f, -48.498f, -47.369f, -46.216f, -45.157f, -44.107f, -43.156f,
    -42.199f, -41.326f, -40.441f, -39.605f, -38.797f, -38.012f, -37.264f, -36.525f, -35.834f, -35.144f,
    -34.469f, -33.823f, -33.170f, -32.566f, -31.950f, -31.368f, -30.803f, -30.249f, -29.703f, -29.167f,
    -28.631f, -28.118f, -27.616f, -27.115f, -26.634f, -26.166f, -25.707f, -25.243f, -24.805f, -24.367f,
    -23.930f, -23.492f, -23.054f, -22.617f, -22.204f, -21.812f, -21.419f, -21.035f, -20.642f, -20.250f,
    -19.858f, -19.478f, -19.124f, -18.769f, -18.415f, -18.060f, -17.706f, -17.351f, -17.004f, -16.655f,
    -16.317f, -15.986f, -15.648f, -15.317f, -14.979f, -14.648f, -14.317f, -13.982f, -13.671f, -13.359f,
    -13.048f, -12.736f, -12.425f, -12.113f, -11.802f, -11.490f, -11.191f, -10.895f, -10.598f, -10.308f,
    -10.011f, -9.715f, -9.425f, -9.128f, -8.831f, -8.542f, -8.257f, -7.966f, -7.675f, -7.390f,
    -7.101f, -6.820f, -6.534f, -6.254f, -5.973f, -5.689f, -5.412f, -5.135f, -4.853f, -4.576f,
    -4.300f, -4.026f, -3.745f, -3.470f, -3.190f, -2.915f, -2.643f, -2.371f, -2.098f, -1.820f,
    -1.547f, -1.276f, -0.999f, -0.728f, -0.457f, -0.186f,
};
// clang-format on

float* AllocateTable (int numFloats)
{
    return static_cast<float*> (MemorySystem::Allocate ((uint32_t) numFloats * (uint32_t) sizeof (float)));
}

// Takes the pointer by reference and nulls it, so GetInstance reports no table and a later
// CreateInstance builds a fresh one.
void FreeTable (float*& table)
{
    MemorySystem::Free (table);
    table = nullptr;
}
} // namespace

float* VolumeTable::instance = nullptr;
float* PanTable::instance = nullptr;
float* BalanceTable::instance = nullptr;

bool VolumeTable::CreateInstance()
{
    if (instance != nullptr)
        return true;

    auto* table = AllocateTable (size);

    if (table == nullptr)
        return false;

    // The ends are set directly rather than from dB, so 0 is exact silence and 127 exact unity.
    table[0] = 0.0f;

    for (int i = 1; i < size - 1; ++i)
        table[i] = DecibelsToGain (volumeDecibels[i - 1]);

    table[size - 1] = 1.0f;
    instance = table;
    return true;
}

void VolumeTable::DestroyInstance() { FreeTable (instance); }

bool PanTable::CreateInstance()
{
    if (instance != nullptr)
        return true;

    auto* table = AllocateTable (2 * size);

    if (table == nullptr)
        return false;

    // Indices 63 and 64 share one step, so the centre sits at 63 pi / 254 and
    // index 127 can be exactly hard right.
    for (int p = 0; p < size - 1; ++p)
    {
        // Example: p = 63 and p = 64 both give k = 63, and p = 126 gives k = 125.
        const int k = p <= 63 ? p : p - 1;
        const float x = (float) k * 3.1415927f / 254.0f;
        table[p] = (float) std::cos ((double) x);
        // Left is the cosine and right the sine of one angle, so left² + right² = 1 at every
        // computed entry.
        table[p + rightOffset] = (float) std::sin ((double) x);
    }

    // The ends are written exactly after the loop: index 0 is (1, 0), and index 127, which the
    // loop stops short of, is (0, 1).
    table[0] = 1.0f;
    table[rightOffset] = 0.0f;
    table[size - 1] = 0.0f;
    table[size - 1 + rightOffset] = 1.0f;
    instance = table;
    return true;
}

void PanTable::DestroyInstance() { FreeTable (instance); }

bool BalanceTable::CreateInstance()
{
    if (instance != nullptr)
        return true;

    const float* volume = VolumeTable::GetInstance();

    if (volume == nullptr)
        return false;

    auto* table = AllocateTable (2 * size);

    if (table == nullptr)
        return false;

    // One step off centre attenuates the far side by the volume law at twice its rate.
    for (int b = 0; b < size; ++b)
    {
        // Left stays at unity up to the centre 64; beyond it b = 65 reads volume[124] and b = 127
        // reads volume[0], silence.
        table[b] = b <= 64 ? 1.0f : volume[254 - 2 * b];

        // Right mirrors left: 64 − d reads volume[126 − 2d] on both sides, so b = 1 gives
        // volume[0]; b = 0 is set directly because the formula would index before the table.
        if (b == 0)
            table[b + rightOffset] = 0.0f;
        else
            table[b + rightOffset] = b <= 63 ? volume[2 * (b - 1)] : 1.0f;
    }

    instance = table;
    return true;
}

void BalanceTable::DestroyInstance() { FreeTable (instance); }
} // namespace Work
