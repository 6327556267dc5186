/*
 * Draws the program's alert boxes, menu bar and slider knobs on top of the framework's V2 look,
 * taking colours from the shared colour scheme when one exists. createAlertWindow sets the
 * background colour that drawAlertBox later fills with. CreateBaseColour turns a slider's thumb
 * colour into the knob colour from focus, hover and press. The slider methods then draw the knob
 * with the base class's glass shapes.
 */
#include "ui/look/CustomLookAndFeel.h"

#include "ui/look/ColourScheme.h"

namespace Work
{
juce::Colour CustomLookAndFeel::CreateBaseColour (juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver,
                                                  bool isButtonDown) noexcept
{
    const auto base = colour.withMultipliedSaturation (hasKeyboardFocus ? 1.3f : 0.9f);

    // Pressed wins over hover: a button held down under the mouse gets the 0.2 contrast.
    if (isButtonDown)
        return base.contrasting (0.2f);

    if (isMouseOver)
        return base.contrasting (0.1f);

    return base;
}

juce::AlertWindow* CustomLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    auto* window = LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                      associatedComponent);

    // Without a scheme, the framework's own alert background stays; with one, channelColours holds
    // eight entries, so index 0 exists.
    if (const auto* scheme = ColourScheme::GetInstance())
        window->setColour (juce::AlertWindow::backgroundColourId, scheme->channelColours[0]);

    return window;
}

void CustomLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    // Alerts from 110 pixels tall get the 130-pixel maximum; a 200-high alert has a 130 icon. With
    // extra components or more than two buttons, the icon is also kept to the text height plus 50,
    // so a 40-high text area gives 90.
    int iconSize = juce::jmin (alert.getHeight() + 20, 130);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // Integer division puts the origin at minus a tenth of the size, so a 130 icon starts at (-13,
    // -13) and hangs off the top-left corner.
    const juce::Rectangle<float> iconArea ((float) (iconSize / -10), (float) (iconSize / -10), (float) iconSize,
                                           (float) iconSize);
    const auto type = alert.getAlertType();
    int textIndent = 0;

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path icon;
        char glyph = '?';

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            glyph = '!';
            icon.addTriangle (iconArea.getCentreX(), iconArea.getY(), iconArea.getRight(), iconArea.getBottom(),
                              iconArea.getX(), iconArea.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            // The info type gets 'i', and every other type that is not a warning gets '?'; both
            // are drawn in a circle.
            glyph = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconArea);
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font (iconArea.getHeight() * 0.9f, juce::Font::bold),
                              juce::String::charToString ((juce::juce_wchar) glyph), iconArea.getX(), iconArea.getY(),
                              iconArea.getWidth(), iconArea.getHeight(), juce::Justification::centred, false);
        // The glyph's outline is added to the icon shape, and even-odd filling then cuts the glyph
        // out of the triangle or circle as a hole.
        glyphs.createPath (icon);
        icon.setUsingNonZeroWinding (false);

        // The icon colour is a fixed dark red at 30% alpha, not one taken from the scheme.
        g.setColour (juce::Colour (0xFF8B0000).withAlpha (0.3f));
        g.fillPath (icon);
        // The text moves 80 pixels right only when an icon was drawn.
        textIndent = 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textArea.withTrimmedLeft (textIndent).toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // A one-pixel outline around the whole alert.
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

void CustomLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    // The bar fills with the scheme's background, or with black when no scheme exists.
    g.fillAll (SchemeColour (ColourScheme::background));
}

void CustomLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                         const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                         juce::MenuBarComponent& menuBar)
{
    const juce::Colour idleText (0xFF808080);

    // The window disables its menu bar whenever another window is active; the bar
    // stays on the dark background, so it is dimmed from the idle grey.
    if (!menuBar.isEnabled())
    {
        g.setColour (idleText.withMultipliedAlpha (0.5f));
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        // An open or hovered item gets the popup menu's highlight colours, over its own cell only.
        g.fillAll (menuBar.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour (menuBar.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (idleText);
    }

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    // Drawn on one line, squeezed to at most 70% width before the text is cut.
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

void CustomLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                               juce::Slider& slider)
{
    // Two pixels smaller than the framework's thumb radius.
    const float radius = (float) (getSliderThumbRadius (slider) - 2);
    const bool enabled = slider.isEnabled();
    // Focus, hover and press change the colour only while the slider is enabled; a disabled knob
    // also gets the thinner outline.
    const auto knobColour =
        CreateBaseColour (slider.findColour (juce::Slider::thumbColourId), slider.hasKeyboardFocus (false) && enabled,
                          slider.isMouseOverOrDragging() && enabled, slider.isMouseButtonDown() && enabled);
    const float outlineThickness = enabled ? 0.8f : 0.3f;
    const float diameter = radius * 2.0f;

    // The two pointers sit on opposite sides of the track's centre line, at the minimum and
    // maximum positions. The last argument gives each pointer its direction in the base class's
    // drawGlassPointer.
    auto drawPointers = [&] (bool vertical)
    {
        if (vertical)
        {
            const float limit = juce::jmin (radius, (float) width * 0.4f);
            drawGlassPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - diameter), minSliderPos - radius,
                              diameter, knobColour, outlineThickness, 1);
            drawGlassPointer (g, juce::jmin ((float) (x + width) - diameter, (float) x + (float) width * 0.5f),
                              maxSliderPos - limit, diameter, knobColour, outlineThickness, 3);
        }
        else
        {
            const float limit = juce::jmin (radius, (float) height * 0.4f);
            drawGlassPointer (g, minSliderPos - limit, juce::jmax (0.0f, (float) y + (float) height * 0.5f - diameter),
                              diameter, knobColour, outlineThickness, 2);
            drawGlassPointer (g, maxSliderPos - radius,
                              juce::jmin ((float) (y + height) - diameter, (float) y + (float) height * 0.5f), diameter,
                              knobColour, outlineThickness, 4);
        }
    };

    auto drawSphere = [&] (bool vertical)
    {
        // For a vertical slider, sliderPos is the y position on the centre line; for a horizontal
        // one, it is the x position.
        const float cx = vertical ? (float) x + (float) width * 0.5f : sliderPos;
        const float cy = vertical ? sliderPos : (float) y + (float) height * 0.5f;
        drawGlassSphere (g, cx - radius, cy - radius, diameter, knobColour, outlineThickness);
    };

    switch (style)
    {
        // A vertical single-value slider gets a white rounded bar instead of a sphere; the bar
        // spans the full width, is radius tall and is centred on sliderPos.
        case juce::Slider::LinearVertical:
            g.setColour (juce::Colours::white);
            g.fillRoundedRectangle ((float) x, sliderPos - radius * 0.5f, (float) width, radius, 0.2f * radius);
            break;

        case juce::Slider::LinearHorizontal:
            drawSphere (false);
            break;

        case juce::Slider::TwoValueVertical:
        case juce::Slider::TwoValueHorizontal:
            drawPointers (style == juce::Slider::TwoValueVertical);
            break;

        case juce::Slider::ThreeValueVertical:
        case juce::Slider::ThreeValueHorizontal:
            drawPointers (style == juce::Slider::ThreeValueVertical);
            // The sphere is drawn after the pointers, so it covers them where they overlap.
            drawSphere (style == juce::Slider::ThreeValueVertical);
            break;

        // Any other style draws no thumb here.
        default:
            break;
    }
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    // The halves are integer divisions: a 30 by 40 slider gives radius 13 and the glass knob,
    // while 28 by 40 gives 12 and the ring.
    const float radius = (float) (juce::jmin (width / 2, height / 2) - 2);
    const float centreX = (float) x + (float) width * 0.5f;
    const float centreY = (float) y + (float) height * 0.5f;
    // For example, start -2.5, end 2.5 and position 0.5 give angle 0, a pointer straight up.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const bool mouseOver = slider.isEnabled() && slider.isMouseOverOrDragging();
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId).withAlpha (mouseOver ? 1.0f : 0.7f);
    // The pointer shapes are built around the origin pointing up (negative y), rotated there and
    // then moved to the centre.
    const auto rotation = juce::AffineTransform::rotation (angle).translated (centreX, centreY);

    if (radius > 12.0f)
    {
        // The lozenge fills the middle 80% of the bounds and does not turn; only the pointer bar
        // shows the value.
        drawGlassLozenge (g, (float) x + 0.1f * (float) width, (float) y + 0.1f * (float) height, 0.8f * (float) width,
                          0.8f * (float) height, fill, 0.7f, -1.0f, false, false, false, false);

        juce::Path pointer;
        const float barWidth = radius * 0.0875f;
        // The bar runs from the rim at -radius to a tenth of the radius short of the centre.
        pointer.addRectangle (-barWidth * 0.5f, -radius, barWidth, radius * 0.9f);
        g.setColour (juce::Colours::white);
        g.fillPath (pointer, rotation);
    }
    else
    {
        // A small knob turns grey when disabled; the large one keeps its fill colour.
        g.setColour (slider.isEnabled() ? fill : juce::Colour (0x80808080));

        juce::Path ring;
        ring.addEllipse (-0.8f * radius, -0.8f * radius, 1.6f * radius, 1.6f * radius);
        // The ring has radius 0.8 of the knob and a stroke 0.2 of it wide, so it covers 0.7 to 0.9
        // of the radius.
        g.strokePath (ring, juce::PathStrokeType (0.2f * radius),
                      juce::AffineTransform::translation (centreX, centreY));

        juce::Path line;
        // A line from the centre to the rim, 0.4 of the radius thick.
        line.addLineSegment ({ 0.0f, 0.0f, 0.0f, -radius }, 0.4f * radius);
        g.fillPath (line, rotation);
    }
}
} // namespace Work
