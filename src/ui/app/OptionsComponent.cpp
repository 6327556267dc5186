/*
 * A two-tab options component and the resizable dialog that holds it. The component marks the
 * settings dialog as open while it exists, and saves the settings when it is destroyed. The
 * dialog's constrainer works out its minimum size again on every bounds check, from the window's
 * frame and the audio tab's minimum height. resized applies that minimum again for resizes that
 * bypass the constrainer.
 */
#include "ui/app/OptionsComponent.h"

#include "ui/app/AudioSelectorComponent.h"
#include "ui/app/MainSettings.h"
#include "ui/app/MainSettingsPropertyPanel.h"
#include "core/ScrambledText.h"

namespace Work
{
namespace
{
constexpr auto mainTabName = ScrambleText<32> ("Settings");
constexpr auto audioTabName = ScrambleText<32> ("Audio and MIDI");
} // namespace

OptionsComponent::OptionsComponent (MainSettings& settingsToUse, AudioDevice& device, int numInputs, int numOutputs) :
    juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), settings (settingsToUse)
{
    // Passing true makes the tabbed component delete the panel when the tab is removed.
    addTab (mainTabName.ToString(), juce::Colours::orange, new MainSettingsPropertyPanel (settings), true);

    // The audio panel becomes the selector's extra child, and the selector then owns it.
    auto* audioSettings = new AudioSettingsPropertyPanel (settings);
    addTab (audioTabName.ToString(), juce::Colours::beige,
            new AudioSelectorComponent (device, numInputs, numOutputs, audioSettings), true);

    setSize (700, 670);
    settings.SetOptionsDialogOpen (true);
}

OptionsComponent::~OptionsComponent()
{
    // The settings are saved before the open flag is cleared. clearTabs then deletes the tab
    // contents, which hold references to the settings.
    settings.Save();
    settings.SetOptionsDialogOpen (false);
    clearTabs();
}

int OptionsComponent::GetMinimumHeight()
{
    // Tab 1 is the audio tab. The method returns 0 when that tab or its type is not there.
    auto* audio = dynamic_cast<AudioSelectorComponent*> (getTabContentComponent (1));

    if (audio == nullptr)
        return 0;

    // Every tab's content has the same bounds: the component less the tab bar and edges.
    return getHeight() - audio->getHeight() + audio->GetMinimumHeight();
}

//==============================================================================
OptionsDialogWindow::Constrainer::Constrainer (juce::ResizableWindow& windowToConstrain, OptionsComponent& content) :
    window (windowToConstrain), options (content)
{
}

// The frame is what the window adds around its content. A window 720 by 710 around content 700 by
// 670 gives 20 by 40, so the minimum becomes minimumWidth + 20 by the content minimum + 40.
void OptionsDialogWindow::Constrainer::UpdateMinimum()
{
    const int frameWidth = window.getWidth() - options.getWidth();
    const int frameHeight = window.getHeight() - options.getHeight();
    setMinimumSize (OptionsComponent::minimumWidth + frameWidth, options.GetMinimumHeight() + frameHeight);
}

void OptionsDialogWindow::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                    const juce::Rectangle<int>& limits, bool top, bool left,
                                                    bool bottom, bool right)
{
    // The minimum is worked out on each check, because the audio tab's minimum height can change
    // with the current sizes.
    UpdateMinimum();
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
}

OptionsDialogWindow::OptionsDialogWindow (OptionsComponent& options, const juce::String& title, juce::Colour background,
                                          juce::Component* centreAround) :
    juce::DialogWindow (title, background, true, true),
    constrainer (*this, options)
{
    setUsingNativeTitleBar (true);
    // The window does not own the options component and is resized to fit it.
    setContentNonOwned (&options, true);
    centreAroundComponent (centreAround, getWidth(), getHeight());
    setResizable (true, true);
    setConstrainer (&constrainer);
    // The constrainer is installed first, so that the initial bounds are clamped to it.
    setBoundsConstrained (getBounds());
}

OptionsDialogWindow::~OptionsDialogWindow()
{
    // The constrainer is detached before its member is destroyed. The non-owned content is
    // released without being deleted.
    setConstrainer (nullptr);
    clearContentComponent();
}

// Closing only hides the dialog. Ending the modal run is left to the dialog window's own handling
// of visibility.
void OptionsDialogWindow::closeButtonPressed() { setVisible (false); }

void OptionsDialogWindow::resized()
{
    juce::DialogWindow::resized();

    // The corner resizer and a window manager keep to the constrainer; a resize from
    // outside without a window manager does not, and is undone here.
    if (enforcing || getContentComponent() == nullptr)
        return;

    // setBoundsConstrained calls resized again, and this flag makes that nested call return early.
    const juce::ScopedValueSetter<bool> guard (enforcing, true);
    constrainer.UpdateMinimum();

    // The bounds are corrected only when one side is below the minimum. Larger sizes are left
    // alone.
    if (getWidth() < constrainer.getMinimumWidth() || getHeight() < constrainer.getMinimumHeight())
        setBoundsConstrained (getBounds());
}

} // namespace Work
