#include "PlaceholderMainView.h"

#include "MainAppWindow.h"
#include "UiColours.h"
#include "engine/LooperGuiSide.h"

namespace Work
{
PlaceholderMainView::PlaceholderMainView()
{
    // Without a main window nothing is registered, yet the timer still starts and the view still
    // takes keyboard focus.
    if (auto* window = MainAppWindow::Instance)
    {
        if (auto* guiSide = window->GetLooperGuiSide())
        {
            guiSide->SetView (this);
            timer.AddClient (guiSide);
        }

        if (auto* manager = window->GetMidiGuiManager())
            timer.AddClient (manager);
    }

    timer.Start();
    setWantsKeyboardFocus (true);
}

PlaceholderMainView::~PlaceholderMainView()
{
    // The timer is stopped before the looper side is unhooked, so no tick reaches a view that is
    // being torn down.
    timer.Stop();

    if (auto* window = MainAppWindow::Instance)
        if (auto* guiSide = window->GetLooperGuiSide())
            guiSide->SetView (nullptr);
}

void PlaceholderMainView::paint (juce::Graphics& g)
{
    g.fillAll (GetSchemeColour (0));
    g.setColour (GetSchemeColour (2));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    // The message goes in a 30-pixel band at the top of the area inset by 20 pixels, and is
    // squeezed onto one line.
    g.drawFittedText (message, getLocalBounds().reduced (20).removeFromTop (30), juce::Justification::centredLeft, 1);
    g.setColour (GetChannelColour (0));
    g.setFont (juce::Font (12.0f));
    // The status goes on a 16-pixel line with 2 pixels below it: in a view 300 high it spans y 282
    // to 298.
    g.drawFittedText (status, 0, getHeight() - 18, getWidth(), 16, juce::Justification::centredLeft, 1);
}

void PlaceholderMainView::UsePlayingMenuBar()
{
    // Menu-bar changes go to the main window, and are dropped if there is none.
    if (auto* window = MainAppWindow::Instance)
        window->UsePlayingMenuBar();
}

void PlaceholderMainView::UseMainMenuBar()
{
    if (auto* window = MainAppWindow::Instance)
        window->UseMainMenuBar();
}

void PlaceholderMainView::ShowMessage (const juce::String& text)
{
    // Both texts are only stored. paint reads them on the repaint that follows.
    message = text;
    repaint();
}

void PlaceholderMainView::SetDeviceStatus (const juce::String& text)
{
    status = text;
    repaint();
}
} // namespace Work
