#include "app/application/TornavelApplication.h"
#include "app/process/QuitSignals.h"
#include "app/process/SingleInstance.h"
#include "core/SystemText.h"
#include "ui/settings/MainSettings.h"
#include "ui/window/X11Atoms.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication() { return new Work::TornavelApplication(); }

namespace
{
void PrintLine (const juce::String& text) { std::fprintf (stderr, "%s\n", text.toRawUTF8()); }

/** The command line for the framework, which makes text of every argument without a
    check: only the arguments that are valid text, none at all when the program's own
    name is not (the program takes no arguments). Ends with a null as argv does. */
std::vector<const char*> CheckedArguments (int argc, char* argv[])
{
    std::vector<const char*> checked;

    for (int i = 0; i < argc; ++i)
        if (Work::SystemText::IsValid (argv[i]) && (i == 0 || !checked.empty()))
            checked.push_back (argv[i]);

    checked.push_back (nullptr);
    return checked;
}
} // namespace

int main (int argc, char* argv[])
{
    // From here on a logout or a kill waits for the event loop, which then quits.
    Work::QuitSignals::Install();

    // These checks come before the application object, which opens the settings file.
    const char* display = std::getenv ("DISPLAY");

    if (const auto displayText = Work::SystemText::ToText (display); !displayText || !Work::CreateWindowManagerAtoms())
    {
        PrintLine (Work::GetNoDisplayText (displayText ? *displayText : Work::SystemText::Escaped (display)));
        return 1;
    }

    // A folder whose name is not valid text is never taken for another one.
    if (const auto refusal = Work::MainSettings::GetDefaultSettingsFolderRefusal(); refusal.isNotEmpty())
    {
        PrintLine (refusal);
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

    auto arguments = CheckedArguments (argc, argv);
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main ((int) arguments.size() - 1, arguments.data());
}
