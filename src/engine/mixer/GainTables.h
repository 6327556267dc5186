#pragma once

namespace Work
{
/**
    The mixer's three gain tables, built once when the engine statics start and
    read-only afterwards, so the audio thread reads them without synchronisation.
    Each lives in memory from the global allocator; when that allocation fails the
    instance stays null and CreateInstance returns false.

    Every table is indexed by a value on the MIDI scale, 0 to 127.
*/

/** The volume law: 128 gains, 0 at volume 0 and unity at 127. */
class VolumeTable
{
public:
    static constexpr int size = 128;

    static bool CreateInstance();
    static void DestroyInstance();
    static const float* GetInstance() noexcept { return instance; }

private:
    static float* instance;
};

/** The pan law: left gains at [pan], right gains at [pan + rightOffset]. */
class PanTable
{
public:
    static constexpr int size = 128;
    static constexpr int rightOffset = 128;

    static bool CreateInstance();
    static void DestroyInstance();
    static const float* GetInstance() noexcept { return instance; }

private:
    static float* instance;
};

/**
    The balance law, derived from the volume law: left gains at [balance], right
    gains at [balance + rightOffset]. The volume table must exist when it is made.
*/
class BalanceTable
{
public:
    static constexpr int size = 128;
    static constexpr int rightOffset = 128;

    static bool CreateInstance();
    static void DestroyInstance();
    static const float* GetInstance() noexcept { return instance; }

private:
    static float* instance;
};
} // namespace Work
