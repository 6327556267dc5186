#pragma once

#include "midi/MidiGuiHooks.h"

namespace Work::MidiCommands
{
/** Shows learn menus as a modal pop-up menu attached to the widget; the user
    interface adds the three ways of opening the MIDI log as learn target. */
class PopupMenuMidiGuiHooks : public MidiGuiHooks
{
public:
    int ShowLearnMenu (const LearnMenu& menu, juce::Component* owner) override;
};
} // namespace Work::MidiCommands
