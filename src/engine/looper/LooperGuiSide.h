#pragma once

#include "engine/looper/LooperView.h"
#include "engine/looper/TornavelLooper.h"
#include "core/GuiTimer.h"

namespace Work
{
class AudioDevice;
class MainAudio;

/**
    The looper's user-interface side: on every GUI tick it turns what the audio
    thread published into widget state, through a LooperView.

    A tick handles every notification, applies only the newest snapshot (each
    change is found against the previously applied snapshot, not against the
    widgets, so changes that cancel out between two ticks are never shown) and
    shows at most one text, or else one notice.

    The loop reset and the mix reset change audio-thread state, so they run inside
    a scoped disable of the audio device's callback.

    Message thread only. The looper, device and host must outlive this object.
*/
class LooperGuiSide : public GuiTimerClient
{
public:
    LooperGuiSide (TornavelLooper& looper, AudioDevice& device, MainAudio& host);

    /** The widgets; may be null (nothing is shown then). */
    void SetView (LooperView* view) noexcept { looperView = view; }

    void GuiTimerCallback (const juce::Time& now, int msSinceTimerCreated) override;

    /** After a confirmed reset: clears every Part and the looper's transport state. */
    void ResetLoops();

    /** Mute, solo, bus routing and the mix widgets back to their start. */
    void ResetMix();

private:
    void HandleNotification (const TornavelLooper::Notification& notification);
    void ApplySnapshot (const TornavelLooper::GuiSnapshot& snapshot);
    void ShowOneText();

    TornavelLooper& looper;
    AudioDevice& audioDevice;
    MainAudio& mainAudio;
    LooperView* looperView = nullptr;
    TornavelLooper::GuiSnapshot previous {};
};
} // namespace Work
