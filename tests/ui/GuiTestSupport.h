#pragma once

#include "core/MemorySystem.h"
#include "ui/window/GuiSingletons.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

/** A mouse-down on component with the given modifier flags. */
inline juce::MouseEvent MouseDownOn (juce::Component& component, juce::ModifierKeys mods)
{
    const juce::Point<float> position (2.0f, 2.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, position, now, 1, false);
}

inline const juce::ModifierKeys plainClick (juce::ModifierKeys::leftButtonModifier);
inline const juce::ModifierKeys rightClick (juce::ModifierKeys::rightButtonModifier);
inline const juce::ModifierKeys commandClick (juce::ModifierKeys::leftButtonModifier |
                                              juce::ModifierKeys::commandModifier);

/** A solid square image, to tell installed images apart. */
inline juce::Image SolidImage (juce::Colour colour, int side = 8)
{
    juce::Image image (juce::Image::ARGB, side, side, false);
    image.clear (image.getBounds(), colour);
    return image;
}

/** The pixel's colour with its alpha, as one ARGB word. */
inline uint32_t Argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
} // namespace Work::Testing
