#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The maker's look for toggle buttons: one vector drawing per toggle state (off, on) and button state (disabled,
    normal, hover, down), then an overlay hook for subclasses. The main panel's buttons and their item-button look
    build on it. */
class DrawableButtonLAF : public juce::LookAndFeel_V4
{
public:
    /** Button states, the columns of the drawing table. */
    enum ButtonState
    {
        disabledState = 0,
        normalState = 1,
        hoverState = 2,
        downState = 3
    };

    /** Any drawing may be null. */
    DrawableButtonLAF (std::unique_ptr<juce::Drawable> offDisabled,
                       std::unique_ptr<juce::Drawable> offNormal,
                       std::unique_ptr<juce::Drawable> offHover,
                       std::unique_ptr<juce::Drawable> offDown,
                       std::unique_ptr<juce::Drawable> onDisabled,
                       std::unique_ptr<juce::Drawable> onNormal,
                       std::unique_ptr<juce::Drawable> onHover,
                       std::unique_ptr<juce::Drawable> onDown);
    ~DrawableButtonLAF() override;

    void drawToggleButton (juce::Graphics& g,
                           juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    /** Drawn last, over the button's drawing; nothing here. */
    virtual void drawButtonOverlay (juce::Graphics& g,
                                    juce::ToggleButton& button,
                                    bool highlighted,
                                    bool down,
                                    juce::Rectangle<float> bounds);

    /** Opacity of a disabled button drawn with its normal drawing, for want of a disabled one. */
    float disabledOpacity = 0.5f;

protected:
    std::unique_ptr<juce::Drawable> drawables[2][4];
    juce::RectanglePlacement placement { juce::RectanglePlacement::centred };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableButtonLAF)
};
