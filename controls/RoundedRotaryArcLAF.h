#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The maker's knob look: a background drawing, a value arc clipped to the outline of a mask drawing, an optional
    thumb dot and picture, a pointer turned to the value, then an overlay hook. The main panel's knob looks derive
    from it and draw their scales with drawValueArc. */
class RoundedRotaryArcLAF : public juce::LookAndFeel_V4
{
public:
    /** The mask stays with the caller; only its outline is kept. imageData may be null (with a size of 0). */
    RoundedRotaryArcLAF (std::unique_ptr<juce::Drawable> background,
                         const std::unique_ptr<juce::Drawable>& mask,
                         const void* imageData,
                         int imageDataSize,
                         juce::Colour arcColour,
                         juce::Colour arcHoverColour,
                         juce::Colour arcDisabledColour,
                         bool fillFromStart,
                         bool fillFromCentre,
                         std::unique_ptr<juce::Drawable> pointer);
    ~RoundedRotaryArcLAF() override;

    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

    /** Drawn last, over the knob; nothing here. */
    virtual void drawKnobOverlay (juce::Graphics& g,
                                  juce::Slider& slider,
                                  bool highlighted,
                                  bool down,
                                  juce::Rectangle<float> bounds,
                                  float sliderPos,
                                  float rotaryStartAngle,
                                  float rotaryEndAngle);
    /** Thumb dot diameter as a fraction of the slider's height. */
    virtual float getThumbSize();
    /** Horizontal reach of the dot from the centre, as a fraction of the slider's height. */
    virtual float getThumbDistanceX();
    /** Vertical reach of the dot from the centre, as a fraction of the slider's height. */
    virtual float getThumbDistanceY();
    virtual bool shouldDrawThumb();

    /** The colours of a scale's marks. */
    struct MarkColours
    {
        /** Marks above the slider's value, and all of them at a value of exactly 0. */
        juce::Colour inactive;
        /** Marks at or below the value: normal, hovered or pressed, disabled. */
        juce::Colour active, activeHighlighted, activeDisabled;
    };

    /** Where and how drawValueArc draws a scale. */
    struct ValueArc
    {
        /** The area the scale is centred in; its shorter side sets the radii. */
        juce::Rectangle<float> area;
        /** The radii the marks run between, as fractions of half the area's shorter side. */
        float firstRadiusFactor = 0.0f;
        float secondRadiusFactor = 0.0f;
        /** The slider's rotary range, in radians clockwise from twelve o'clock. */
        float rotaryStartAngle = 0.0f;
        float rotaryEndAngle = 0.0f;
        float lineThickness = 1.0f;
        /** Whether the slider is hovered, and whether it is pressed: either lights the active marks. */
        bool highlighted = false;
        bool down = false;
        MarkColours colours;
    };

    /** Draws a scale of radial marks, one at each of the values, in the colour the slider's value and state give
        it (see MarkColours). */
    static void drawValueArc (juce::Graphics& g, const juce::Array<float>& values, juce::Slider& slider, const ValueArc& arc);

protected:
    juce::Colour arcColour, arcHoverColour, arcDisabledColour;
    juce::Path maskPath;
    std::unique_ptr<juce::Drawable> backgroundDrawable;
    std::unique_ptr<juce::Drawable> pointerDrawable;
    const void* imageData = nullptr;
    int imageDataSize = 0;
    bool fillFromStart = false;
    bool fillFromCentre = false;

private:
    // Measuring a path flattens it; the outline never changes, so it is measured once.
    bool maskHasOutline = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedRotaryArcLAF)
};
