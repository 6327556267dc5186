/*
 * Holds the row of loop-channel strips and draws the loop cursor over it. The constructor makes
 * one strip per channel and a backward/forward button pair per cursor, stored in pairs so cursor k
 * owns buttons 2k and 2k+1. The cursor word is read through GetCursors on each use, from the
 * looper or from the row's own word. drawnCursorWord remembers the value last drawn; the GUI tick
 * compares it with the live word and moves only what changed: strips and every button pair when
 * byte 2 or 3 differs, otherwise the button pairs of cursors 0 and 1. Only bytes 0 and 1 are drawn
 * as cursors.
 */
#include "ui/strips/LoopChannelsComponent.h"

#include "core/ScrambledText.h"
#include "engine/audio/AudioDevice.h"
#include "engine/mixer/MixerChannelSet.h"
#include "engine/looper/TornavelLooper.h"
#include "midi/MidiGuiManager.h"
#include "ui/widgets/CommandRegistration.h"
#include "ui/look/DrawShape.h"
#include "ui/strips/StripButtons.h"

namespace Work
{
namespace
{
constexpr auto stripName = ScrambleText<16> ("Loop ");
constexpr auto cursorName = ScrambleText<16> ("Cursor ");
constexpr auto backwardName = ScrambleText<16> (" back");
constexpr auto forwardName = ScrambleText<16> (" forward");

// Horizontal gap between strips, and the extra gap inserted before the boundary strip named by
// byte 2.
constexpr int stripGap = 12;
constexpr int rangeGap = 48;

/** A byte of the cursor word: a channel, or -1 for none. */
int ByteOf (uint32_t word, int b) noexcept
{
    // Byte b counts from the least significant byte: for 0x00FF0302, byte 0 is 2, byte 1 is 3,
    // byte 2 is 255 and so becomes -1, and byte 3 is 0.
    const int value = (int) ((word >> (8 * b)) & 0xFFu);
    return value >= 128 ? -1 : value;
}
} // namespace

// Only one container is tracked; the destructor clears this only if it still names that container.
LoopChannelsComponent* LoopChannelsComponent::instance = nullptr;

LoopChannelsComponent::LoopChannelsComponent (int stripCount, int numCursors, bool mono, bool withVolume, bool withPan,
                                              int busCount) :
    ownCursorWord (stripCount, numCursors),
    cursorCount (numCursors)
{
    instance = this;
    // Starts from the live word, so the first tick finds no difference unless the cursor has moved
    // since.
    drawnCursorWord = GetCursors().Get();

    for (int i = 0; i < stripCount; ++i)
    {
        auto* strip = strips.add (new LoopChannelComponent (stripName.ToString() + juce::String (i + 1), mono,
                                                            withVolume, withPan, busCount, i));
        addAndMakeVisible (strip);
    }

    for (int k = 0; k < cursorCount; ++k)
    {
        const auto name = cursorName.ToString() + juce::String (k + 1);
        // Backward is added before forward, giving cursor k the indices 2k and 2k+1 that
        // PlaceCursorButtons reads.
        addAndMakeVisible (cursorButtons.add (new DirectionCursorButton (name + backwardName.ToString(), 0, this, k)));
        addAndMakeVisible (cursorButtons.add (new DirectionCursorButton (name + forwardName.ToString(), 1, this, k)));
    }

    // Each strip starts with its first bus shown as selected.
    ResetBusSelectors();
}

LoopChannelsComponent::~LoopChannelsComponent()
{
    // Children are deleted here, while instance still points at this container.
    cursorButtons.clear();
    strips.clear();

    // A container created later may already have replaced the pointer; it is then left alone.
    if (instance == this)
        instance = nullptr;
}

void LoopChannelsComponent::ResetBusSelectors()
{
    for (auto* strip : strips)
        strip->SelectFirstBus();
}

void LoopChannelsComponent::SelectBus (int channel, int bus)
{
    // OwnedArray's operator[] returns null for an index outside the array, which is how the
    // forwarders ignore unknown channels.
    if (auto* strip = strips[channel])
        strip->SelectBus (bus);
}

void LoopChannelsComponent::SetChannelDimmed (int channel, bool dimmed)
{
    if (auto* strip = strips[channel])
        strip->SetDimmed (dimmed);
}

void LoopChannelsComponent::SetChannelSourceMask (int channel, uint32_t mask)
{
    if (auto* strip = strips[channel])
        strip->SetSourceMask (mask);
}

void LoopChannelsComponent::SetChannelArmed (int channel, bool armed)
{
    if (auto* strip = strips[channel])
        strip->SetArmed (armed);
}

void LoopChannelsComponent::SetMuteToggle (int channel, bool on)
{
    if (auto* strip = strips[channel])
        strip->SetMuteToggle (on);
}

void LoopChannelsComponent::SetSoloToggle (int channel, bool on)
{
    if (auto* strip = strips[channel])
        strip->SetSoloToggle (on);
}

void LoopChannelsComponent::ResetSliders()
{
    for (auto* strip : strips)
        strip->ResetSliders();
}

void LoopChannelsComponent::SetMidiLearnMode (bool enabled)
{
    for (auto* strip : strips)
        strip->SetMidiLearnMode (enabled);

    for (auto* button : cursorButtons)
        button->learnModeEnabled = enabled;
}

void LoopChannelsComponent::SetMixerChannels (MixerChannelSet& channels)
{
    for (int i = 0; i < strips.size(); ++i)
    {
        auto* mixerChannel = channels.GetChannel (i);
        // A mixer channel that does not exist leaves the strip with a null target.
        strips[i]->SetActiveOutputTarget (mixerChannel != nullptr ? mixerChannel->GetActiveOutputListener() : nullptr);
    }
}

void LoopChannelsComponent::RegisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer,
                                                    AudioDevice* device)
{
    const CommandClients clients { midi, timer, device };

    for (auto* strip : strips)
    {
        // The strip is registered as a command before its own controls.
        clients.Add (strip);
        strip->RegisterCommandClients (midi, timer, device);
    }

    for (auto* button : cursorButtons)
        clients.Add (button);

    // The row listens to the timer itself so GuiTimerCallback can follow the cursor word.
    if (timer != nullptr)
        timer->AddClient (this);
}

void LoopChannelsComponent::UnregisterCommandClients (MidiCommands::MidiGuiManager* midi, GuiTimer* timer,
                                                      AudioDevice* device)
{
    const CommandClients clients { midi, timer, device };

    for (auto* strip : strips)
    {
        clients.Remove (strip);
        strip->UnregisterCommandClients (midi, timer, device);
    }

    for (auto* button : cursorButtons)
        clients.Remove (button);

    if (timer != nullptr)
        timer->RemoveClient (this);
}

void LoopChannelsComponent::RegisterMeters (MainAudio& host)
{
    for (auto* strip : strips)
        strip->RegisterMeters (host);
}

void LoopChannelsComponent::UnregisterMeters()
{
    for (auto* strip : strips)
        strip->UnregisterMeters();
}

LoopCursorWord& LoopChannelsComponent::GetCursors() const noexcept
{
    // Prefers the looper's word so the row follows whichever looper exists; the own word is only a
    // fallback.
    if (auto* looper = TornavelLooper::GetInstance())
        return looper->GetCursors();

    return ownCursorWord;
}

void LoopChannelsComponent::RedrawCursors() noexcept
{
    const uint32_t live = GetCursors().Get();
    // Bytes 0 and 1 become 255, which ByteOf reads as -1; on the next tick any cursor naming a
    // channel then differs and its buttons are placed again, while the kept bytes 2 and 3 cause no
    // relayout.
    drawnCursorWord = (live & 0xFFFF0000u) | 0x0000FFFFu;
}

int LoopChannelsComponent::DrawnByte (int b) const noexcept { return ByteOf (drawnCursorWord, b); }

void LoopChannelsComponent::GuiTimerCallback (const juce::Time&, int)
{
    const uint32_t word = GetCursors().Get();

    if (word == drawnCursorWord)
        return;

    const uint32_t old = drawnCursorWord;
    drawnCursorWord = word;

    // A change in byte 2 or 3 moves strips, so every cursor pair is placed again after the
    // relayout; the return skips the per-cursor check below.
    if (ByteOf (word, 2) != ByteOf (old, 2) || ByteOf (word, 3) != ByteOf (old, 3))
    {
        LayoutStrips();

        for (int k = 0; k < cursorCount; ++k)
            PlaceCursorButtons (k);

        return;
    }

    // Only bytes 0 and 1 are cursor channels, so at most two cursors are compared.
    for (int k = 0; k < juce::jmin (cursorCount, 2); ++k)
        if (ByteOf (word, k) != ByteOf (old, k))
            PlaceCursorButtons (k);
}

void LoopChannelsComponent::LayoutStrips()
{
    // Byte 2 is the strip index before which the extra gap goes; -1 means no gap.
    const int boundary = DrawnByte (2);
    int x = stripGap;

    for (int i = 0; i < strips.size(); ++i)
    {
        auto* strip = strips[i];

        // With strips 60 wide and boundary 1, strip 0 sits at 12, strip 1 at 12 + 72 + 48 = 132
        // and strip 2 at 204.
        if (boundary >= 0 && i == boundary)
            x += rangeGap;

        // Strips are moved only when their x changes, and always keep their current y.
        if (strip->getX() != x)
            strip->setTopLeftPosition (x, strip->getY());

        x += strip->getWidth() + stripGap;
    }
}

void LoopChannelsComponent::PlaceCursorButtons (int k)
{
    auto* backward = cursorButtons[2 * k];
    auto* forward = cursorButtons[2 * k + 1];

    // Guards a k for which no button pair exists.
    if (backward == nullptr || forward == nullptr)
        return;

    // Cursors from index 2 on have no byte and so are always hidden.
    const int c = k < 2 ? DrawnByte (k) : -1;

    // A byte naming no strip (none, or a channel beyond the strips) shows no cursor.
    if (auto* strip = c >= 0 ? strips[c] : nullptr)
    {
        backward->setTopLeftPosition (strip->getX(), backward->getY());
        // The backward button aligns with the strip's left edge, the forward one with its right
        // edge.
        forward->setTopLeftPosition (strip->getRight() - forward->getWidth(), forward->getY());
        backward->setVisible (true);
        forward->setVisible (true);
    }
    else
    {
        backward->setVisible (false);
        forward->setVisible (false);
    }

    // The yellow frame is painted by this container, so it must redraw when a cursor moves.
    repaint();
}

void LoopChannelsComponent::LayoutForSize (int s)
{
    // Vertical spacing from the size: s = 70 gives g = 5 and buttons of 22 x 14.
    const int g = s / 14;

    for (auto* strip : strips)
    {
        strip->LayoutForSize (s);
        strip->setTopLeftPosition (0, g);
    }

    // With no strips the size is left unchanged and no buttons are placed.
    if (strips.isEmpty())
        return;

    // Bottom of the first strip; the buttons go one g below it.
    const int y1 = g + strips.getFirst()->getHeight();
    // LayoutStrips sets the x positions; the loop above has only set sizes and y.
    LayoutStrips();

    const int y2 = y1 + g;
    const int buttonWidth = (int) (s * 0.32), buttonHeight = (int) (s * 0.21);

    for (auto* button : cursorButtons)
    {
        button->setTopLeftPosition (0, y2);
        button->SetButtonSize (buttonWidth, buttonHeight);
    }

    const auto* last = strips.getLast();
    // Width leaves half a strip of space after the last strip; height ends one g below the
    // buttons.
    setSize (last->getX() + last->getWidth() + last->getWidth() / 2, buttonHeight + g + y2);

    for (int k = 0; k < cursorCount; ++k)
        PlaceCursorButtons (k);
}

void LoopChannelsComponent::paint (juce::Graphics& g)
{
    const int h = getHeight();

    // Draws a frame for each of cursors 0 and 1 that names an existing strip.
    for (int k = 0; k < juce::jmin (cursorCount, 2); ++k)
    {
        const int c = DrawnByte (k);
        auto* strip = c >= 0 ? strips[c] : nullptr;

        if (strip == nullptr)
            continue;

        // The frame reaches 6 pixels beyond each side of the strip and spans the full height;
        // corner and thickness are capped so small heights still draw.
        const float x = (float) (strip->getX() - 6), width = (float) (strip->getWidth() + 12);
        const float corner = juce::jmin (12.0f, width / 2.0f, (float) h / 2.0f);
        const float thickness = juce::jmin (3.0f, 0.3f * (float) h);

        juce::Path frame;
        DrawShape::OutlineFrame (frame, x, 0.0f, width, (float) h, corner, thickness);
        g.setColour (juce::Colour (0xFFFFFF00));
        g.fillPath (frame);
    }
}
} // namespace Work
