#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Work
{
/**
    The program's look: the framework's classic look with our own alert boxes,
    menu bar and slider knobs. The main content component makes it the default
    look and feel for as long as it exists. Message thread only.
*/
class CustomLookAndFeel : public juce::LookAndFeel_V2
{
public:
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;

    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** A knob's colour: saturation scaled by 1.3 with keyboard focus (0.9 without),
        then contrasting by 0.2 while pressed or by 0.1 while under the mouse. */
    static juce::Colour CreateBaseColour (juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver,
                                          bool isButtonDown) noexcept;
};
} // namespace Work
