#pragma once

#include "ui/widgets/SimpleImageButton.h"
#include "ui/widgets/ToggleImageButton.h"

#include <cstdint>

namespace Work
{
/*
    The small buttons of the strips. Each turns a press, or a learnt MIDI message,
    into one looper command about one channel: Execute runs on the audio thread,
    reads only the constant fields set at construction and calls one poster of the
    looper instance (nothing when there is no looper). The toggle buttons show the
    state that the looper's user-interface side writes into their command objects.
*/

/** What a punch-in button tells its input strip: the armed mark follows the
    button's shown state. The input-channel strip implements it. */
class ArmedMarkOwner
{
public:
    virtual void SetArmed (bool armed) = 0;

protected:
    ~ArmedMarkOwner() = default;
};

/** Starts and stops recording an input onto the loop under a cursor. */
class PunchInOutButton : public ToggleImageButton
{
public:
    PunchInOutButton (const juce::String& displayName, ArmedMarkOwner* ownerStrip, int inputIndex,
                      int inputChannelCount, int cursorIndex);

    void CreateImages() override;

    /** Lights the strip's armed mark with the new state, then flashes. */
    void RefreshFromCommand (const juce::Time& now) override;

    void Execute (int32_t kind, int64_t timeMs) override;
    void ResetToDefault() override {}

private:
    ArmedMarkOwner* const ownerStrip;
    const int32_t inputIndex, inputChannelCount, cursorIndex;
};

/** Moves a loop cursor one channel backwards (direction 0) or forwards (1). */
class DirectionCursorButton : public SimpleImageButton
{
public:
    /** ownerComponent is the container that holds the button; the button keeps no
        reference to it. */
    DirectionCursorButton (const juce::String& displayName, uint8_t direction, juce::Component* ownerComponent,
                           int cursorIndex);

    void CreateImages() override;
    void ResetToDefault() override {}
    void Execute (int64_t timeMs) override;

private:
    const int32_t cursorIndex;
    const uint8_t direction;
};

/** Routes a loop channel to one mix bus; the off state never flashes. */
class MixBusSelectorButton : public ToggleImageButton
{
public:
    MixBusSelectorButton (const juce::String& displayName, int loopChannel, int busIndex);

    void CreateImages() override;
    void ResetToDefault() override {}
    void Execute (int32_t kind, int64_t timeMs) override;

    const juce::String& GetLabelText() const noexcept { return labelText; }

private:
    const juce::String labelText;
    const int32_t loopChannel, busIndex;
};

class MuteButton : public ToggleImageButton
{
public:
    MuteButton (const juce::String& displayName, int loopChannel);

    void CreateImages() override;
    void ResetToDefault() override {}
    void Execute (int32_t kind, int64_t timeMs) override;

private:
    const int32_t loopChannel;
};

class SoloButton : public ToggleImageButton
{
public:
    SoloButton (const juce::String& displayName, int loopChannel);

    void CreateImages() override;
    void ResetToDefault() override {}
    void Execute (int32_t kind, int64_t timeMs) override;

private:
    const int32_t loopChannel;
};

/** Routes a mix bus to the main output. */
class ToMainButton : public ToggleImageButton
{
public:
    ToMainButton (const juce::String& displayName, int busIndex);

    void CreateImages() override;
    void ResetToDefault() override {}
    void Execute (int32_t kind, int64_t timeMs) override;

private:
    const int32_t busIndex;
};
} // namespace Work
