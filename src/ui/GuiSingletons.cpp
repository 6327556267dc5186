#include "ui/GuiSingletons.h"

#include "midi/MidiKey.h"
#include "ui/ColourScheme.h"

namespace Work
{
void CreateGuiSingletons()
{
    ColourScheme::Create();
    MidiCommands::MidiChannelFilter::Create();
}

void DestroyGuiSingletons()
{
    MidiCommands::MidiChannelFilter::Destroy();
    ColourScheme::Destroy();
}
} // namespace Work
