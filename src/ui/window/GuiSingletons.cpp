/*
 * Creates the colour scheme, meter renderer and MIDI channel filter singletons, and destroys them
 * in the opposite order of creation.
 */
#include "ui/window/GuiSingletons.h"

#include "midi/MidiKey.h"
#include "ui/look/ColourScheme.h"
#include "ui/widgets/VumeterRenderer.h"

namespace Work
{
void CreateGuiSingletons()
{
    ColourScheme::Create();
    VumeterRenderer::Create();
    MidiCommands::MidiChannelFilter::Create();
}

void DestroyGuiSingletons()
{
    MidiCommands::MidiChannelFilter::Destroy();
    VumeterRenderer::Destroy();
    ColourScheme::Destroy();
}
} // namespace Work
