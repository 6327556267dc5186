#pragma once

#include "ui/widgets/EffectButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Work
{
/** Shows the top 88 % of the program's logo, stretched over the component. */
class LogoComponent : public juce::Component
{
public:
    LogoComponent();

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (LogoComponent)
};

/** The about box: the logo, four lines of text and a link, in a frame. */
class AboutBoxComponent : public juce::Component
{
public:
    AboutBoxComponent();
    ~AboutBoxComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    LogoComponent& GetLogo() noexcept { return *logo; }
    juce::HyperlinkButton& GetLink() noexcept { return *link; }

private:
    std::unique_ptr<LogoComponent> logo;
    std::unique_ptr<juce::HyperlinkButton> link;

    JUCE_DECLARE_NON_COPYABLE (AboutBoxComponent)
};

} // namespace Work
