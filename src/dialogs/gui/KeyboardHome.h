#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    Where the keyboard goes when a window of the program closes.

    The main view registers itself as the home. When a dialog, an alert or the MIDI
    log closes, the keyboard focus goes back to the component that had it before
    the window opened, if that one still shows in another of the program's windows
    (a dialog opened from a dialog or from the MIDI log), and otherwise to the home.
    Without this the focus stays with no window at all where no window manager
    hands it on, and the main view's keys do nothing until it is clicked.

    Message thread only.
*/
class KeyboardHome
{
public:
    /** The component that gets the keyboard back; null for none. A home that is
        deleted is forgotten by itself. */
    static void Set (juce::Component* home);
    static juce::Component* Get();

    /** Gives the keyboard focus back, to previous or to the home as above. Nothing
        happens while a modal window blocks the one that would get it. */
    static void Return (juce::Component* previous = nullptr);

    /** The focused component when the scope begins gets the keyboard back when it
        ends: put one around the run of a modal window. */
    class Scope
    {
    public:
        Scope();
        ~Scope();

    private:
        juce::Component::SafePointer<juce::Component> previous;

        JUCE_DECLARE_NON_COPYABLE (Scope)
    };
};
} // namespace Work
