/*
 * Builds a pop-up menu with the learn menu's header and items and shows it modally, returning the
 * chosen item's id.
 */
#include "midi/gui/PopupMenuMidiGuiHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work::MidiCommands
{
int PopupMenuMidiGuiHooks::ShowLearnMenu (const LearnMenu& menu, juce::Component* owner)
{
    juce::PopupMenu popup;
    popup.addSectionHeader (menu.header);

    for (const auto& item : menu.items)
        popup.addItem (item.id, item.text);

    // The menu is attached to the owner when one is given, and otherwise shown at the mouse. The
    // framework returns 0 when it is dismissed.
    return owner != nullptr ? popup.showAt (owner) : popup.show();
}
} // namespace Work::MidiCommands
