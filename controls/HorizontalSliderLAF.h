#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The maker's horizontal-slider look: a background drawing, a fill clipped to the outline of a mask drawing, a thumb
    drawing, then an overlay hook. Rotary sliders given this look are drawn as horizontal bars. The main panel's bar
    looks derive from it and choose the fill direction. */
class HorizontalSliderLAF : public juce::LookAndFeel_V4
{
public:
    /** The mask is consumed for its outline; without one the background's outline clips the fill. A zero (transparent
        black) fill colour means no fill. */
    HorizontalSliderLAF (std::unique_ptr<juce::Drawable> background,
                         std::unique_ptr<juce::Drawable> mask,
                         juce::Colour fillColour,
                         std::unique_ptr<juce::Drawable> thumb);
    ~HorizontalSliderLAF() override;

    void drawLinearSlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float minSliderPos,
                           float maxSliderPos,
                           juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

    /** The thumb rectangle for the slider's value; writes the thumb's centre x into thumbPosition. */
    virtual juce::Rectangle<float> getThumbArea (juce::Slider& slider, int& thumbPosition);
    /** True when the fill runs from the thumb to the right end. */
    virtual bool isFilledFromRight();
    /** True when the fill runs between getFillOrigin() and the thumb. */
    virtual bool hasFillOrigin();
    /** A value in the slider's range from which the fill starts when hasFillOrigin() is true. */
    virtual double getFillOrigin();
    /** Drawn last, over the slider; nothing here. */
    virtual void drawSliderOverlay (juce::Graphics& g,
                                    juce::Slider& slider,
                                    bool highlighted,
                                    bool down,
                                    juce::Rectangle<float> trackArea,
                                    juce::Rectangle<float> thumbArea);

    /** How the background drawing is fitted into the slider. */
    juce::RectanglePlacement backgroundPlacement { juce::RectanglePlacement::onlyReduceInSize };
    /** How the thumb drawing is fitted into the thumb area. */
    juce::RectanglePlacement thumbPlacement { juce::RectanglePlacement::onlyReduceInSize };
    /** Share of the travel kept free at each end, so a thumb drawing with soft edges never touches the ends. */
    float thumbEndMargin = 0.0f;

protected:
    float thumbAspectRatio = 0.1f;
    std::unique_ptr<juce::Drawable> backgroundDrawable;
    std::unique_ptr<juce::Drawable> thumbDrawable;
    juce::Path maskPath;
    juce::Colour fillColour;

private:
    // Measuring a path flattens it; the outline never changes, so it is measured once.
    bool maskHasOutline = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalSliderLAF)
};
