#pragma once

#include "core/MemorySystem.h"
#include "ui/GuiSingletons.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Work::Testing
{
/** Starts the framework's GUI side once for the whole test program; the test
    thread becomes the message thread. */
inline void EnsureGuiInitialised() { static juce::ScopedJuceInitialiser_GUI initialiser; }

/** A test with the framework up, a heap allocator and the GUI singletons. */
class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiInitialised();
        ownsAllocator = MemorySystem::globalAllocator == nullptr;

        if (ownsAllocator)
            MemorySystem::CreateSystemAllocator();

        CreateGuiSingletons();
    }

    void TearDown() override
    {
        DestroyGuiSingletons();

        if (ownsAllocator)
            MemorySystem::DestroyAllocator();
    }

private:
    bool ownsAllocator = false;
};

/** The pixel's colour with its alpha, as one ARGB word. */
inline uint32_t Argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
} // namespace Work::Testing
