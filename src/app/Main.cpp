#include "ui/settings/MainSettings.h"
#include "app/process/QuitSignals.h"
#include "app/process/SingleInstance.h"
#include "app/application/TornavelApplication.h"
#include "ui/window/X11Atoms.h"

#include <cstdio>

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication() { return new Work::TornavelApplication(); }

namespace
{
void PrintLine (const juce::String& text) { std::fprintf (stderr, "%s\n", text.toRawUTF8()); }
} // namespace

int main (int argc, char* argv[])
{
    // From here on a logout or a kill waits for the event loop, which then quits.
    Work::QuitSignals::Install();

    // Both checks come before the application object, which opens the settings file.
    if (!Work::CreateWindowManagerAtoms())
    {
        PrintLine (Work::GetNoDisplayText (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})));
        return 1;
    }

    // The folder as the variables write it: the settings store walks the same name.
    Work::SingleInstance instance (Work::MainSettings::GetDefaultSettingsFolderName());

    if (instance.GetRefusal().isNotEmpty())
    {
        PrintLine (instance.GetRefusal());
        return 1;
    }

    if (!instance.IsFirst())
    {
        const bool answered = instance.WakeRunningCopy (Work::SingleInstance::answerTimeoutMs);

        // Without an answer in time the running copy is said to run, not to have come
        // up; unless it has ended meanwhile, and this start runs in its place.
        if (answered || !instance.TakeLockAgain())
        {
            PrintLine (Work::GetAlreadyRunningText (answered));
            return 0;
        }
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
