/*
 * A knob look built on RoundedRotaryArcLAF. It hands the background and mask, fixed dark arc
 * colours and the arc flags to the base, and keeps its own knob and shine pictures. The base calls
 * drawKnobOverlay to draw the knob picture rotated to the value, with the shine drawn unrotated on
 * top. shouldDrawThumb turns off the base's thumb dot. drawTicks lets derived looks draw a tick
 * scale by filling a ValueArc in tickColours and handing it to the base's drawValueArc.
 */
#include "ProductKnobLAF.h"

namespace HushSwayMachineUI
{
    ProductKnobLAF::ProductKnobLAF (std::unique_ptr<juce::Drawable> background,
                                    std::unique_ptr<juce::Drawable> mask,
                                    bool arcFromStart,
                                    bool arcFromCentre,
                                    std::unique_ptr<juce::Drawable> knobPicture,
                                    std::unique_ptr<juce::Drawable> shinePicture)
        : RoundedRotaryArcLAF (std::move (background),
                               mask,
                               nullptr,
                               0,
                               juce::Colour (0xff2f2f2f),
                               juce::Colour (0xff1a1a1a),
                               juce::Colour (0xff121212),
                               arcFromStart,
                               arcFromCentre,
                               nullptr),
          knob (std::move (knobPicture)),
          shine (std::move (shinePicture))
    {
    }

    ProductKnobLAF::~ProductKnobLAF() = default;

    void ProductKnobLAF::drawKnobOverlay (juce::Graphics& g,
                                          juce::Slider&,
                                          bool,
                                          bool,
                                          juce::Rectangle<float> bounds,
                                          float sliderPos,
                                          float rotaryStartAngle,
                                          float rotaryEndAngle)
    {
        if (knob != nullptr)
        {
            // This is the same sum as KnobArt::valueAngle. With a start of -2.4 rad, an end of 2.4
            // rad and sliderPos 0.25, the angle is -2.4 + 4.8 × 0.25 = -1.2 rad.
            const float angle = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * sliderPos;
            // The saved state is restored at the end of this block, so the rotation never reaches
            // the shine drawn below.
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::rotation (angle, bounds.getCentreX(), bounds.getCentreY()));
            knob->drawWithin (g, bounds, juce::RectanglePlacement::centred, 1.0f);
        }

        // The shine is drawn after the knob and without the transform, so it stays put over the
        // picture whatever the value.
        if (shine != nullptr)
            shine->drawWithin (g, bounds, juce::RectanglePlacement::centred, 1.0f);
    }

    bool ProductKnobLAF::shouldDrawThumb()
    {
        return false;
    }

    void ProductKnobLAF::drawTicks (juce::Graphics& g,
                                    const juce::Array<float>& values,
                                    juce::Slider& slider,
                                    bool hovered,
                                    bool down,
                                    float outerRadiusFactor,
                                    float innerRadiusFactor,
                                    juce::Rectangle<float> bounds,
                                    float rotaryStartAngle,
                                    float rotaryEndAngle) const
    {
        ValueArc arc;
        arc.area = bounds;
        arc.firstRadiusFactor = outerRadiusFactor;
        arc.secondRadiusFactor = innerRadiusFactor;
        arc.rotaryStartAngle = rotaryStartAngle;
        arc.rotaryEndAngle = rotaryEndAngle;
        // The stroke scales with the knob, so a knob 100 px high gets ticks 1.9 px thick.
        arc.lineThickness = 0.019f * bounds.getHeight();
        arc.highlighted = hovered;
        arc.down = down;
        // The tick colours are read at every draw, so changing the public tickColours after
        // construction takes effect on the next repaint.
        arc.colours = tickColours;
        drawValueArc (g, values, slider, arc);
    }
} // namespace HushSwayMachineUI
