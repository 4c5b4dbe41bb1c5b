/*
 * Draws a rotary knob in layers: the background drawing stretched over the whole slider, then a
 * thumb dot and a value segment clipped to the mask's outline, then the embedded picture, then the
 * pointer drawing turned to the value, and last the drawKnobOverlay hook. The thumb's size, reach
 * and presence come from virtual methods, so derived looks change them without touching the
 * drawing code. The mask's outline is taken and measured once in the constructor. drawValueArc
 * works apart from the knob: it is static and draws radial scale marks for any slider from a
 * ValueArc description.
 */
#include "RoundedRotaryArcLAF.h"

#include "ThreadSafeSlider.h"
#include "resources/EmbeddedArt.h"

#include <cmath>

namespace
{
    // With a centre of (50, 50), radii of 38 and an angle of π/2, the point is (88, 50), on the
    // right of the centre.
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radiusX, float radiusY, float angle)
    {
        // Angles run clockwise from twelve o'clock.
        return { centre.x + radiusX * std::sin (angle), centre.y - radiusY * std::cos (angle) };
    }
}

// Background and pointer drawings are owned; the image bytes are kept only as a pointer, so they
// must stay valid as long as this look is used.
RoundedRotaryArcLAF::RoundedRotaryArcLAF (std::unique_ptr<juce::Drawable> background,
                                          const std::unique_ptr<juce::Drawable>& mask,
                                          const void* imageDataToUse,
                                          int imageDataSizeToUse,
                                          juce::Colour arc,
                                          juce::Colour arcHover,
                                          juce::Colour arcDisabled,
                                          bool fromStart,
                                          bool fromCentre,
                                          std::unique_ptr<juce::Drawable> pointer)
    : arcColour (arc),
      arcHoverColour (arcHover),
      arcDisabledColour (arcDisabled),
      backgroundDrawable (std::move (background)),
      pointerDrawable (std::move (pointer)),
      imageData (imageDataToUse),
      imageDataSize (imageDataSizeToUse),
      fillFromStart (fromStart),
      fillFromCentre (fromCentre)
{
    if (mask != nullptr)
        maskPath = mask->getOutlineAsPath();

    // Without a mask, or with an empty outline, drawRotarySlider skips both the value segment and
    // the thumb dot.
    maskHasOutline = maskPath.getLength() > 0.0f;
}

RoundedRotaryArcLAF::~RoundedRotaryArcLAF() = default;

void RoundedRotaryArcLAF::drawRotarySlider (juce::Graphics& g,
                                            int,
                                            int,
                                            int,
                                            int,
                                            float sliderPosProportional,
                                            float rotaryStartAngle,
                                            float rotaryEndAngle,
                                            juce::Slider& slider)
{
    // The slider's own size is used instead of the x, y, width and height arguments, so the knob
    // always fills the whole component.
    const float w = (float) slider.getWidth();
    const float h = (float) slider.getHeight();
    const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);
    const auto centre = bounds.getCentre();
    // With a range from -2.5 to 2.5 radians and a position of 0.5, the angle is 0, straight up.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const bool enabled = slider.isEnabled();

    if (backgroundDrawable != nullptr)
        backgroundDrawable->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit, enabled ? 1.0f : 0.5f);

    if (maskHasOutline)
    {
        juce::Graphics::ScopedSaveState saved (g);

        auto clip = maskPath;
        const auto maskBounds = clip.getBounds();

        // Passing false for preserveProportions stretches the outline to the slider's full width
        // and height; an outline with no width or height is left unscaled.
        if (maskBounds.getWidth() > 0.0f && maskBounds.getHeight() > 0.0f && w > 0.0f && h > 0.0f)
            clip.scaleToFit (0.0f, 0.0f, w, h, false);

        // The clip lasts until the saved state ends with this block, so it limits the dot and the
        // segment but not the picture and pointer drawn after.
        g.reduceClipRegion (clip);

        // Larger than the knob: the mask, not the segment, gives the arc its visible shape.
        const float side = 1.2f * h;
        const auto square = juce::Rectangle<float> (side, side).withCentre (centre);
        juce::Path arc;

        // fillFromStart wins when both flags are set; with neither set the path stays empty and
        // only the dot is drawn.
        if (fillFromStart)
        {
            arc.addPieSegment (square, rotaryStartAngle, angle, 0.1f);
        }
        else if (fillFromCentre)
        {
            // With a range from -2.5 to 2.5 the middle is 0; at a value angle of -1 the segment
            // runs from -1 to 0, so it always grows away from the middle.
            const float middle = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * 0.5f;
            arc.addPieSegment (square, juce::jmin (middle, angle), juce::jmax (middle, angle), 0.1f);
        }

        // A disabled knob takes the disabled colour even while hovered.
        g.setColour (! enabled                          ? arcDisabledColour
                     : ZelkAudio::ThreadSafeSlider::isHovered (slider) ? arcHoverColour
                                                              : arcColour);

        if (shouldDrawThumb())
        {
            // Both the size and the reach scale with the height only: at a height of 100 the dot
            // is 12 pixels wide and sits 38 pixels from the centre.
            const float diameter = getThumbSize() * h;
            const auto dot = pointOnCircle (centre, getThumbDistanceX() * h, getThumbDistanceY() * h, angle);
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (dot));
        }

        if (! arc.isEmpty())
            g.fillPath (arc);
    }

    if (imageData != nullptr && imageDataSize > 0)
    {
        // The picture is drawn outside the clip, stretched over the slider, and skipped when the
        // data yields no valid image.
        const auto image = EmbeddedArt::image (imageData, imageDataSize);

        if (image.isValid())
            g.drawImage (image, bounds, juce::RectanglePlacement::stretchToFit);
    }

    if (pointerDrawable != nullptr)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Turning about the centre by the value angle lets a pointer that points up in its drawing
        // point at the current value.
        g.addTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
        pointerDrawable->drawWithin (g, bounds, juce::RectanglePlacement::centred, 1.0f);
    }

    drawKnobOverlay (g,
                     slider,
                     ZelkAudio::ThreadSafeSlider::isHovered (slider),
                     ZelkAudio::ThreadSafeSlider::isPressed (slider),
                     bounds,
                     sliderPosProportional,
                     rotaryStartAngle,
                     rotaryEndAngle);
}

// The base look draws nothing here.
void RoundedRotaryArcLAF::drawKnobOverlay (juce::Graphics&,
                                           juce::Slider&,
                                           bool,
                                           bool,
                                           juce::Rectangle<float>,
                                           float,
                                           float,
                                           float)
{
}

float RoundedRotaryArcLAF::getThumbSize()
{
    return 0.12f;
}

float RoundedRotaryArcLAF::getThumbDistanceX()
{
    return 0.38f;
}

float RoundedRotaryArcLAF::getThumbDistanceY()
{
    return 0.38f;
}

bool RoundedRotaryArcLAF::shouldDrawThumb()
{
    return true;
}

void RoundedRotaryArcLAF::drawValueArc (juce::Graphics& g,
                                        const juce::Array<float>& values,
                                        juce::Slider& slider,
                                        const ValueArc& arc)
{
    // In an area of 100 by 80 with factors of 0.8 and 1.0, the side is 80 and the marks run from a
    // radius of 32 to 40.
    const float side = juce::jmin (arc.area.getWidth(), arc.area.getHeight());
    const auto centre = arc.area.getCentre();
    const float firstRadius = arc.firstRadiusFactor * side / 2.0f;
    const float secondRadius = arc.secondRadiusFactor * side / 2.0f;
    const double current = slider.getValue();
    const bool enabled = slider.isEnabled();
    const auto& colours = arc.colours;

    for (const float value : values)
    {
        // Going through the slider's own proportion keeps each mark where the knob would point for
        // that value.
        const float travel = (float) slider.valueToProportionOfLength (value);
        const float angle = arc.rotaryStartAngle + travel * (arc.rotaryEndAngle - arc.rotaryStartAngle);
        // A mark is active when its value is at or below the slider's; at a slider value of
        // exactly 0 every mark is inactive.
        const bool inactive = (double) value > current || current == 0.0;

        // The inactive colour takes priority over the disabled and highlighted ones.
        g.setColour (inactive                       ? colours.inactive
                     : ! enabled                    ? colours.activeDisabled
                     : (arc.highlighted || arc.down) ? colours.activeHighlighted
                                                     : colours.active);

        g.drawLine ({ pointOnCircle (centre, firstRadius, firstRadius, angle),
                      pointOnCircle (centre, secondRadius, secondRadius, angle) },
                    arc.lineThickness);
    }
}
