/*
 * Draws a slider as a horizontal bar in four layers: a background drawing, a coloured fill clipped
 * to a mask outline, a thumb drawing whose width comes from the slider height and the thumb's
 * aspect ratio, and a subclass overlay. The constructor measures the mask outline and the thumb
 * proportions once. getThumbArea turns the value into a thumb position, and drawLinearSlider uses
 * that position both to place the thumb and to end the fill. Subclasses choose the fill direction
 * through the three fill hooks, and a fill origin takes precedence over a fill from the right.
 * Rotary sliders go through the same linear drawing.
 */
#include "HorizontalSliderLAF.h"

#include "ThreadSafeSlider.h"

#include <cmath>

HorizontalSliderLAF::HorizontalSliderLAF (std::unique_ptr<juce::Drawable> background,
                                          std::unique_ptr<juce::Drawable> mask,
                                          juce::Colour fill,
                                          std::unique_ptr<juce::Drawable> thumb)
    : backgroundDrawable (std::move (background)),
      thumbDrawable (std::move (thumb)),
      fillColour (fill)
{
    // Only the mask's outline is kept. The mask drawing is not stored, so it is destroyed when the
    // constructor returns.
    if (mask != nullptr)
        maskPath = mask->getOutlineAsPath();
    else if (backgroundDrawable != nullptr)
        maskPath = backgroundDrawable->getOutlineAsPath();

    // An empty outline, for example when neither a mask nor a background was given, turns the fill
    // off in drawLinearSlider.
    maskHasOutline = maskPath.getLength() > 0.0f;

    if (thumbDrawable != nullptr)
    {
        // An SVG drawing may not have been given component bounds; its drawn bounds then tell its shape.
        auto thumbBounds = thumbDrawable->getBounds().toFloat();

        if (thumbBounds.getHeight() <= 0.0f)
            thumbBounds = thumbDrawable->getDrawableBounds();

        // If neither bounds has a positive height, the default ratio of 0.1 stays.
        if (thumbBounds.getHeight() > 0.0f)
            thumbAspectRatio = thumbBounds.getWidth() / thumbBounds.getHeight();
    }
}

HorizontalSliderLAF::~HorizontalSliderLAF() = default;

juce::Rectangle<float> HorizontalSliderLAF::getThumbArea (juce::Slider& slider, int& thumbPosition)
{
    const int w = slider.getWidth();
    const int h = slider.getHeight();

    // The thumb width is the ratio times the height, less one pixel, and never negative. For
    // example, ratio 0.5 and height 30 give width 14 and half 7.
    const float thumbWidth = juce::jmax (0.0f, thumbAspectRatio * (float) h - 1.0f);
    const float half = thumbWidth / 2.0f;

    const int halfWhole = (int) half;
    const int trackStart = juce::jmin (w, halfWhole);
    // The thumb centre can move from half a thumb in from the left edge to half a thumb in from
    // the right edge. For example, w 200 and halfWhole 7 give trackStart 7 and travel 186.
    const int travel = juce::jmax (0, w - trackStart - halfWhole);

    const double minimum = slider.getMinimum();
    const double maximum = slider.getMaximum();
    double proportion = 0.0;

    // An empty range has no position along the track; the thumb rests at its start.
    if (maximum > minimum)
        proportion = std::pow (juce::jlimit (0.0, 1.0, (slider.getValue() - minimum) / (maximum - minimum)),
                               slider.getSkewFactor());

    // The margin shortens the travel at both ends. With travel 186 and thumbEndMargin 0.05 the
    // margin is 9.3, and proportion 0.5 gives floor(7 + 9.3 + 167.4 × 0.5) = 100.
    const double margin = (double) thumbEndMargin * travel;
    thumbPosition = (int) std::floor (trackStart + margin + (travel - 2.0 * margin) * proportion);

    // top is 0 for an even height and -0.5 for an odd one: h 31 gives floor(15.5) - 15.5.
    const float top = std::floor ((float) h / 2.0f) - (float) h / 2.0f;
    return { (float) thumbPosition - half, top, thumbWidth, (float) h };
}

void HorizontalSliderLAF::drawLinearSlider (juce::Graphics& g,
                                            int,
                                            int,
                                            int,
                                            int,
                                            float,
                                            float,
                                            float,
                                            juce::Slider::SliderStyle,
                                            juce::Slider& slider)
{
    const float w = (float) slider.getWidth();
    const float h = (float) slider.getHeight();
    const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);

    // The given x, y, width, height and position arguments are ignored. Everything is derived from
    // the slider itself, so the rotary path below gives the same picture.
    int thumbPosition = 0;
    const auto thumbArea = getThumbArea (slider, thumbPosition);
    const float half = thumbArea.getWidth() / 2.0f;

    if (backgroundDrawable != nullptr)
        backgroundDrawable->drawWithin (g, bounds, backgroundPlacement, 1.0f);

    // The track runs from half a thumb in at the left to half a thumb in at the right, clamped so
    // its width never goes negative. It is only handed to the overlay.
    const float trackX = juce::jmin (w, half);
    const float trackWidth = (w - trackX) - juce::jmin (w - trackX, half);
    const juce::Rectangle<float> trackArea (trackX, 0.0f, trackWidth, h);

    // A fill colour whose ARGB is zero, or an empty mask outline, skips the fill and its clipping
    // entirely.
    if (fillColour.getARGB() != 0 && maskHasOutline)
    {
        // The state is saved so the mask clip ends with this block and does not also clip the
        // thumb and overlay.
        juce::Graphics::ScopedSaveState saved (g);

        auto clip = maskPath;
        const auto maskBounds = clip.getBounds();

        // The copied outline is scaled to fit the slider bounds, keeping its proportions and
        // centring it. Zero sizes skip the transform.
        if (w > 0.0f && h > 0.0f && maskBounds.getWidth() > 0.0f && maskBounds.getHeight() > 0.0f)
            clip.applyTransform (clip.getTransformToScaleToFit (bounds, true, juce::Justification::centred));

        g.reduceClipRegion (clip);

        const float thumbCentre = thumbArea.getCentreX();
        float fillStart = 0.0f, fillEnd = thumbCentre;

        if (hasFillOrigin())
        {
            const double minimum = slider.getMinimum();
            const double maximum = slider.getMaximum();
            // For example, a range of -1 to 1 with origin 0 gives proportion 0.5; with trackX 7
            // and trackWidth 186 that puts originX at 100. The fill then spans from there to the
            // thumb on whichever side it lies.
            const double originProportion = maximum > minimum ? (getFillOrigin() - minimum) / (maximum - minimum)
                                                              : 0.0;
            const float originX = trackX + trackWidth * (float) originProportion;
            fillStart = juce::jmin (originX, (float) thumbPosition);
            fillEnd = juce::jmax (originX, (float) thumbPosition);
        }
        else if (isFilledFromRight())
        {
            // To the slider's right edge, as the fill from the left starts at its left edge; the mask trims both.
            fillStart = thumbCentre;
            fillEnd = w;
        }

        // withAlpha replaces the colour's own alpha, so the fill shows at 0.7 alpha while hovered
        // and fully opaque otherwise.
        g.setColour (fillColour.withAlpha (ZelkAudio::ThreadSafeSlider::isHovered (slider) ? 0.7f : 1.0f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (fillStart, 0.0f, fillEnd, h));
    }

    if (thumbDrawable != nullptr)
        thumbDrawable->drawWithin (g, thumbArea, thumbPlacement, 1.0f);

    drawSliderOverlay (g,
                       slider,
                       ZelkAudio::ThreadSafeSlider::isHovered (slider),
                       ZelkAudio::ThreadSafeSlider::isPressed (slider),
                       trackArea,
                       thumbArea);
}

void HorizontalSliderLAF::drawRotarySlider (juce::Graphics& g,
                                            int x,
                                            int y,
                                            int width,
                                            int height,
                                            float sliderPosProportional,
                                            float,
                                            float,
                                            juce::Slider& slider)
{
    // The rotary angles and position are dropped, because drawLinearSlider reads the value from
    // the slider.
    drawLinearSlider (g,
                      x,
                      y,
                      width,
                      height,
                      sliderPosProportional,
                      0.0f,
                      1.0f,
                      juce::Slider::RotaryHorizontalDrag,
                      slider);
}

bool HorizontalSliderLAF::isFilledFromRight()
{
    // By default the fill runs from the left edge to the thumb centre.
    return false;
}

bool HorizontalSliderLAF::hasFillOrigin()
{
    return false;
}

double HorizontalSliderLAF::getFillOrigin()
{
    return 0.0;
}

void HorizontalSliderLAF::drawSliderOverlay (juce::Graphics&,
                                             juce::Slider&,
                                             bool,
                                             bool,
                                             juce::Rectangle<float>,
                                             juce::Rectangle<float>)
{
}
