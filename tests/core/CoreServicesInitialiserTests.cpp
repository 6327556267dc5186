/*
 * Checks that CoreServicesInitialiser sets the global allocator and the StringTools instance while
 * it lives, and clears both when it is destroyed.
 */
#include "core/AsyncCommandsManager.h"
#include "core/CoreServicesInitialiser.h"
#include "core/MemorySystem.h"
#include "core/StringTools.h"

#include <gtest/gtest.h>

using namespace Work;

TEST (CoreServicesInitialiser, StartsAndStopsTheServicesInOrder)
{
    // Both must start unset, so that the checks after each stop show the initialiser cleared them.
    ASSERT_EQ (MemorySystem::globalAllocator, nullptr);
    ASSERT_EQ (StringTools::Instance(), nullptr);

    for (int run = 0; run < 2; ++run) // the services can start again after a stop
    {
        {
            CoreServicesInitialiser services ("unused", true);
            ASSERT_NE (MemorySystem::globalAllocator, nullptr);
            ASSERT_NE (StringTools::Instance(), nullptr);
            EXPECT_TRUE (StringTools::Instance()->GetValueAttributeName().isNotEmpty());

            // The ring is declared after services, so it is destroyed while the services are still
            // running.
            AsyncCommandsManager<int> ring (4);
            EXPECT_TRUE (ring.RegisterCommand (7));
            EXPECT_EQ (*ring.GetNextCommand(), 7);
        }

        EXPECT_EQ (StringTools::Instance(), nullptr);
        EXPECT_EQ (MemorySystem::globalAllocator, nullptr);
    }
}
