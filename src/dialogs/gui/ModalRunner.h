#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    Runs a window's modal parts: a dialog around a component and a pop-up menu (the
    MIDI windows' filter editor, add entry and remove menu). By default they are the
    framework's modal dialog window and pop-up menu; tests install a scripted runner
    instead, which acts on the content and returns. Message thread only.
*/
class ModalRunner
{
public:
    virtual ~ModalRunner() = default;

    /** Shows content (not owned) in a modal dialog with the given title and
        background, centred on centreAround, closed by Escape, neither resizable nor
        with a corner resizer, and returns when the dialog has closed (the framework's
        runner then gives the keyboard back, see KeyboardHome). */
    virtual void RunDialog (juce::Component& content, const juce::String& title, juce::Colour background,
                            juce::Component* centreAround) = 0;

    /** Shows the menu at the mouse and returns the chosen item's ID, or 0. */
    virtual int ShowMenu (juce::PopupMenu& menu) = 0;

    /** Replaces the runner; null restores the framework's one. */
    static void SetInstance (ModalRunner* runner) noexcept;
    static ModalRunner& GetInstance();
};
} // namespace Work
