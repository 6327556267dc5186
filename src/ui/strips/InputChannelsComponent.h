#pragma once

#include "ui/strips/InputChannelComponent.h"
#include "ui/strips/StripRow.h"

namespace Work
{
/** The input strips side by side, optionally framed in yellow. */
class InputChannelsComponent : public juce::Component, public StripRow<InputChannelComponent>
{
public:
    /** Strip i gets channel colour firstInput + i and records from input firstInput + i
        onto cursor cursorIndex; a frame code other than 1 draws a frame. */
    InputChannelsComponent (int count, bool mono, int cursorIndex, int firstInput, int frameCode);
    ~InputChannelsComponent() override;

    void LayoutForSize (int s);

    /** The punch-in/out state of the strip recording from that input; other inputs
        are ignored. */
    void SetRecordToggle (int input, bool on);

    bool HasFrame() const noexcept { return frame; }

    void paint (juce::Graphics& g) override;

private:
    const int cursorIndex;
    const bool frame;

    JUCE_DECLARE_NON_COPYABLE (InputChannelsComponent)
};
} // namespace Work
