#include "ui/GuiSingletons.h"

#include "midi/MidiKey.h"
#include "ui/ColourScheme.h"
#include "ui/VumeterRenderer.h"

namespace Work
{
// Creates the three GUI-wide singletons and destroys them in the reverse order of creation.
void CreateGuiSingletons()
{
    ColourScheme::Create();
    VumeterRenderer::Create();
    MidiCommands::MidiChannelFilter::Create();
}

void DestroyGuiSingletons()
{
    // Reverse order: the filter created last goes first and the colour scheme created first goes
    // last.
    MidiCommands::MidiChannelFilter::Destroy();
    VumeterRenderer::Destroy();
    ColourScheme::Destroy();
}
} // namespace Work
