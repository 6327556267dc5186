#pragma once

#include <juce_core/juce_core.h>

namespace Work
{
/**
    What the audio host shows to the user, implemented by the main view: the
    device error box, the device status line and the mix-bus strips' to-main
    buttons. Message thread only.
*/
class AudioHostView
{
public:
    virtual ~AudioHostView() = default;

    /** A message box without icon. */
    virtual void ShowDeviceError (const juce::String& title, const juce::String& message) = 0;

    /** The device error box, when it still shows, is closed: a device has opened. */
    virtual void CloseDeviceError() {}

    /** The device status line. */
    virtual void SetDeviceStatus (const juce::String& text) = 0;

    /** Every mix-bus strip after the first queues an off request into its to-main
        button; with one bus nothing happens. */
    virtual void ResetToMainButtons() = 0;
};
} // namespace Work
