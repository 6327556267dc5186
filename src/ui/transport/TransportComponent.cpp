/*
 * Builds the transport bar from an Options value, each button owned by its own unique_ptr member
 * that stays null when left out. The constructor adds the chosen buttons as visible children and
 * counts them; SetButtonSize later sizes and places them in GetButtonsInRowOrder's order. The
 * register, unregister and learn-mode walks pass each existing button to a CommandClients value or
 * set its learn flag.
 */
#include "ui/transport/TransportComponent.h"

#include "core/GuiTimer.h"
#include "core/ScrambledText.h"
#include "engine/audio/AudioDevice.h"
#include "midi/MidiGuiManager.h"
#include "ui/widgets/CommandRegistration.h"
#include "ui/settings/MainSettings.h"
#include "ui/transport/SecondWindow.h"

namespace Work
{
namespace
{
constexpr auto startStopName = ScrambleText<12> ("Start / stop");
constexpr auto resetLoopsName = ScrambleText<11> ("Reset loops");
constexpr auto resetMixName = ScrambleText<9> ("Reset mix");
constexpr auto multiplyName = ScrambleText<22> ("Double the part length");
constexpr auto addName = ScrambleText<20> ("Extend the part");
constexpr auto undoName = ScrambleText<4> ("Undo");
constexpr auto redoName = ScrambleText<4> ("Redo");
constexpr auto directionName = ScrambleText<25> ("Playback direction");
constexpr auto nonRhythmicalName = ScrambleText<20> ("Non-rhythmical loops");
constexpr auto playResyncName = ScrambleText<6> ("Resync");
constexpr auto loopDivisionName = ScrambleText<13> ("Loop division");
constexpr auto eraseChannelName = ScrambleText<21> ("Erase loop channel ");

} // namespace

// Without a settings store the defaults stand: the optional toggles are off, durationButtons is 0
// (multiply only) and loopDivision is 0 (no division button).
TransportComponent::Options TransportComponent::Options::FromSettings()
{
    Options options;

    if (auto* settings = MainSettings::Instance)
    {
        options.resetMixButton = settings->GetState (MainSettings::showResetMixButton);
        options.durationButtons = settings->GetSelectedIndex (MainSettings::lengthButtons);
        options.nonRhythmicalLoopsButton = settings->GetState (MainSettings::showNonRhythmicalButton);
        options.playResyncButton = settings->GetState (MainSettings::showPlayResyncButton);
        options.loopDivision = settings->GetSelectedIndex (MainSettings::loopDivision);
        options.eraseChannelButton = settings->GetState (MainSettings::showEraseChannelButton);
    }

    return options;
}

TransportComponent::TransportComponent (const Options& options)
{
    // Only reset loops, start/stop, undo, redo and direction are created unconditionally. Creation
    // order sets count and the order of the children, not the order on screen.
    Add (resetLoops, std::make_unique<ResetLoopsButton> (resetLoopsName.ToString(), false, false));

    if (options.resetMixButton)
        Add (resetMix, std::make_unique<ResetMixButton> (resetMixName.ToString(), false));

    Add (startStop, std::make_unique<StartStopButton> (startStopName.ToString(), false));

    // Parity and sign pick the duration buttons: 0 gives multiply only, 1 gives add only, 2 gives
    // both (even for multiply, positive for add).
    if (options.durationButtons % 2 == 0)
        Add (multiplyDuration, std::make_unique<MultiplyDurationButton> (multiplyName.ToString(), false));

    if (options.durationButtons > 0)
        Add (addDuration, std::make_unique<AddDurationButton> (addName.ToString(), false));

    Add (undo, std::make_unique<UndoButton> (undoName.ToString(), false));
    Add (redo, std::make_unique<RedoButton> (redoName.ToString(), false));
    Add (direction, std::make_unique<ChangePlaybackDirectionButton> (directionName.ToString(), false));

    if (options.nonRhythmicalLoopsButton)
        Add (nonRhythmical, std::make_unique<NonRhythmicalLoopsButton> (nonRhythmicalName.ToString(), false));

    if (options.playResyncButton)
        Add (playResync, std::make_unique<PlayResyncButton> (playResyncName.ToString(), false));

    // The option value becomes the division, so a setting of 3 builds a division-3 button.
    if (options.loopDivision != 0)
        Add (loopDivision,
             std::make_unique<LoopDivision1234Button> (options.loopDivision, loopDivisionName.ToString(), false));

    // The name gets the text "1" appended, while the cursor index handed to the button is 0.
    if (options.eraseChannelButton)
        Add (eraseChannel,
             std::make_unique<EraseChannelButton> (eraseChannelName.ToString() + juce::String (1), false, 0));
}

// Releases the buttons in this fixed order before the members themselves are destroyed.
TransportComponent::~TransportComponent()
{
    resetLoops.reset();
    resetMix.reset();
    startStop.reset();
    multiplyDuration.reset();
    addDuration.reset();
    undo.reset();
    redo.reset();
    direction.reset();
    nonRhythmical.reset();
    playResync.reset();
    loopDivision.reset();
    eraseChannel.reset();
}

// Takes ownership in the holder, adds the button as a visible child and bumps count, which the
// bar's width depends on.
template <typename Button>
Button* TransportComponent::Add (std::unique_ptr<Button>& holder, std::unique_ptr<Button> button)
{
    holder = std::move (button);
    addAndMakeVisible (holder.get());
    ++count;
    return holder.get();
}

// Ten percent of the size, truncated and capped at 2: size 9 gives 0, size 15 gives 1, size 40
// gives 2.
int TransportComponent::GetGap (int size) noexcept { return juce::jmin ((int) (0.1f * (float) size), 2); }

int TransportComponent::GetWidthForSize (int size) const
{
    // count buttons, count + 1 gaps and half a button spare: 8 buttons at size 40 (gap 2) give 320
    // + 20 + 18 = 358.
    const int g = GetGap (size);
    return size * count + size / 2 + g * (count + 1);
}

int TransportComponent::GetHeightForSize (int size) const { return size + 2 * GetGap (size); }

juce::Array<juce::Component*> TransportComponent::GetButtonsInRowOrder() const
{
    juce::Array<juce::Component*> row;

    // Missing buttons are skipped, so the existing ones close up without holes in the row.
    for (juce::Component* button : std::initializer_list<juce::Component*> {
             startStop.get(), playResync.get(), resetLoops.get(), resetMix.get(), redo.get(), undo.get(),
             eraseChannel.get(), multiplyDuration.get(), addDuration.get(), direction.get(), nonRhythmical.get(),
             loopDivision.get() })
        if (button != nullptr)
            row.add (button);

    return row;
}

void TransportComponent::SetButtonSize (int size)
{
    const int g = GetGap (size);
    setSize (GetWidthForSize (size), GetHeightForSize (size));

    // The three button bases each declare their own SetButtonSize, so each cast is tried in turn;
    // a component of none of them keeps its size but is still placed.
    auto sizeButton = [size] (juce::Component* c)
    {
        if (auto* simple = dynamic_cast<SimpleImageButton*> (c))
            simple->SetButtonSize (size, size);
        else if (auto* multiple = dynamic_cast<MultipleImageButton*> (c))
            multiple->SetButtonSize (size, size);
        else if (auto* toggle = dynamic_cast<ToggleImageButton*> (c))
            toggle->SetButtonSize (size, size);
    };

    int i = 0;

    for (auto* button : GetButtonsInRowOrder())
    {
        sizeButton (button);
        // Steps of size plus gap, starting one gap in: at size 40, x is 2, 44, 86 and so on,
        // leaving the spare half button after the last one.
        button->setTopLeftPosition (g + i * (size + g), g);
        ++i;
    }
}

void TransportComponent::RegisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer,
                                                 AudioDevice* device, SecondWindow* confirmation)
{
    // The generic lambda keeps each button's own pointer type, so overload resolution on Add picks
    // command, toggle or control-change registration; absent buttons are skipped.
    const CommandClients clients { manager, timer, device };
    const auto add = [&clients] (auto* button)
    {
        if (button != nullptr)
            clients.Add (button);
    };

    // This call order is the registration order; a new button needs its place here and the same
    // place when unregistering.
    add (resetLoops.get());
    add (resetMix.get());
    add (startStop.get());
    add (multiplyDuration.get());
    add (addDuration.get());
    add (undo.get());
    add (redo.get());
    add (direction.get());
    add (nonRhythmical.get());

    if (confirmation != nullptr)
        confirmation->RegisterCommandClients (manager, timer, device);

    add (playResync.get());
    add (loopDivision.get());
    add (eraseChannel.get());
}

void TransportComponent::UnregisterCommandClients (MidiCommands::MidiGuiManager* manager, GuiTimer* timer,
                                                   AudioDevice* device, SecondWindow* confirmation)
{
    // Should be given the same manager, timer and device as the register call, so that every
    // registration made there is removed.
    const CommandClients clients { manager, timer, device };
    const auto remove = [&clients] (auto* button)
    {
        if (button != nullptr)
            clients.Remove (button);
    };

    remove (resetLoops.get());
    remove (resetMix.get());
    remove (startStop.get());
    remove (multiplyDuration.get());
    remove (addDuration.get());
    remove (undo.get());
    remove (redo.get());
    remove (direction.get());
    remove (nonRhythmical.get());

    if (confirmation != nullptr)
        confirmation->UnregisterCommandClients (manager, timer, device);

    remove (playResync.get());
    remove (loopDivision.get());
    remove (eraseChannel.get());
}

void TransportComponent::SetMidiLearnMode (bool enabled)
{
    // Reaches every created button through its MidiGuiListener base; the confirmation window's
    // button is not switched here.
    for (MidiCommands::MidiGuiListener* listener : std::initializer_list<MidiCommands::MidiGuiListener*> {
             resetLoops.get(), resetMix.get(), startStop.get(), multiplyDuration.get(), addDuration.get(), undo.get(),
             redo.get(), direction.get(), nonRhythmical.get(), playResync.get(), loopDivision.get(),
             eraseChannel.get() })
        if (listener != nullptr)
            listener->learnModeEnabled = enabled;
}
} // namespace Work
