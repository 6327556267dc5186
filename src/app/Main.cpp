#include "ui/app/TornavelApplication.h"
#include "ui/app/X11Atoms.h"

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication() { return new Work::TornavelApplication(); }

int main (int argc, char* argv[])
{
    Work::CreateWindowManagerAtoms();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
