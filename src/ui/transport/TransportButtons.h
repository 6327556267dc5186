#pragma once

#include "ui/widgets/MultipleImageButton.h"
#include "ui/widgets/SimpleImageButton.h"
#include "ui/widgets/ToggleImageButton.h"

#include <cstdint>

namespace Work
{
/**
    The buttons of the transport bar and the confirmation window.

    Each one only draws its images and, in Execute on the audio thread, posts one
    record to the looper found through TornavelLooper::GetInstance (a record that
    does not fit the ring is lost). None changes engine state itself: what the
    engine reports back (playing, undo and redo possible, direction, the extension
    step) is written into the buttons on the message thread by the main view.
*/
/** A momentary transport button that shows one or two lines of text. */
class TextImageButton : public SimpleImageButton
{
public:
    using SimpleImageButton::SimpleImageButton;

protected:
    /** Large bold text in one line; the over and flash looks may wrap into two. */
    void CreateOneLineImages (const juce::String& text);

    /** Two lines of smaller bold text, in the highlight colour for the confirmation look. */
    void CreateTwoLineImages (const juce::String& line1, const juce::String& line2, bool confirmationLook = false);
};

class StartStopButton : public MultipleImageButton
{
public:
    StartStopButton (const juce::String& name, bool shareable);

    /** Message thread: the playing look (rebuilds the images). */
    void SetPlaying (bool isPlaying);
    bool IsPlaying() const noexcept { return playing; }

    void CreateImages() override;
    void ResetToDefault() override;
    void Execute (int64_t timeMs) override;

private:
    bool playing = false;
};

class PlayResyncButton : public TextImageButton
{
public:
    PlayResyncButton (const juce::String& name, bool shareable);
    void CreateImages() override;
    void Execute (int64_t timeMs) override;
};

class ResetLoopsButton : public TextImageButton
{
public:
    ResetLoopsButton (const juce::String& name, bool shareable, bool confirmationLook);
    void CreateImages() override;
    void Execute (int64_t timeMs) override;

    bool HasConfirmationLook() const noexcept { return confirmationLook; }

private:
    const bool confirmationLook;
};

class ResetMixButton : public TextImageButton
{
public:
    ResetMixButton (const juce::String& name, bool shareable);
    void CreateImages() override;
    void Execute (int64_t timeMs) override;
};

class EraseChannelButton : public TextImageButton
{
public:
    EraseChannelButton (const juce::String& name, bool shareable, int cursorIndex);
    void CreateImages() override;
    void Execute (int64_t timeMs) override;

private:
    const int cursor;
};

class MultiplyDurationButton : public TextImageButton
{
public:
    MultiplyDurationButton (const juce::String& name, bool shareable);
    void CreateImages() override;
    void Execute (int64_t timeMs) override;
};

class AddDurationButton : public TextImageButton
{
public:
    AddDurationButton (const juce::String& name, bool shareable);

    /** Message thread: the extension step shown; 0 shows 1. */
    void SetValue (int n);
    int GetValue() const noexcept { return value; }

    void CreateImages() override;
    void Execute (int64_t timeMs) override;

private:
    int value = 1;
};

class NonRhythmicalLoopsButton : public TextImageButton
{
public:
    NonRhythmicalLoopsButton (const juce::String& name, bool shareable);
    void CreateImages() override;
    void Execute (int64_t timeMs) override;
};

class LoopDivision1234Button : public TextImageButton
{
public:
    LoopDivision1234Button (int division, const juce::String& name, bool shareable);
    void CreateImages() override;
    void Execute (int64_t timeMs) override;

    /** The second line for a division 1 to 4; empty for any other value. */
    static juce::String GetDivisionText (int division);

private:
    const int division;
};

/** A toggle transport button drawn as an icon. */
class ArrowImageButton : public ToggleImageButton
{
public:
    using ToggleImageButton::ToggleImageButton;

protected:
    /** Keeps the four images and installs the set of the shown state. */
    void InstallImages (const juce::Image& offNormal, const juce::Image& offOver, const juce::Image& onNormal,
                        const juce::Image& onOver);
};

/** A toggle shown on while undo (redo) is possible; a press posts undo (redo) whatever
    the kind of the request. */
class UndoButton : public ArrowImageButton
{
public:
    UndoButton (const juce::String& name, bool shareable);
    void Execute (int32_t kind, int64_t timeMs) override;
    void ResetToDefault() override {}
    void CreateImages() override;
};

class RedoButton : public ArrowImageButton
{
public:
    RedoButton (const juce::String& name, bool shareable);
    void Execute (int32_t kind, int64_t timeMs) override;
    void ResetToDefault() override {}
    void CreateImages() override;
};

/** A toggle shown on while the loops play reversed; it follows a learnt control
    change's value (off forward, on reverse), other presses toggle. */
class ChangePlaybackDirectionButton : public ArrowImageButton
{
public:
    ChangePlaybackDirectionButton (const juce::String& name, bool shareable);
    void Execute (int32_t kind, int64_t timeMs) override;
    void ResetToDefault() override {}
    void CreateImages() override;
};
} // namespace Work
