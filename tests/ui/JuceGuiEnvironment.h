#pragma once

#include "ui/window/X11Atoms.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace Work::GuiTest
{
/** Starts the framework's GUI side (message manager, desktop) once for the whole
    test program, on the thread that runs the tests. */
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CreateWindowManagerAtoms();
        IgnoreXErrors();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { initialiser.reset(); }

private:
    /** The framework passes over X errors in a program of its own, as the window that
        an event named may be gone by the time it is asked about, but leaves a test
        program to Xlib's default, which ends the process. The test programs share one
        display, so the focus often names another program's window that has just
        closed: errors are passed over here too. */
    static void IgnoreXErrors()
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

inline ::testing::Environment* const juceGuiEnvironment =
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment());

/** A new, empty folder of its own in the temporary folder (test processes run in
    parallel, so the name carries a random part). */
inline juce::File MakeTempFolder (const juce::String& prefix)
{
    auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile (prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

/** Delivers the messages posted so far (value notifications, async updates). */
inline void DispatchMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Delivers messages until done() holds or timeoutMs has gone by; returns done(). For
    what the program does on a timer of its own, which a loaded machine may run late:
    the bound is generous and only ends a run where it never happens. */
template <typename Condition>
bool DispatchMessagesUntil (Condition done, int timeoutMs = 5000)
{
    for (int waited = 0; !done() && waited < timeoutMs; waited += 10)
        DispatchMessages (10);

    return done();
}
} // namespace Work::GuiTest
