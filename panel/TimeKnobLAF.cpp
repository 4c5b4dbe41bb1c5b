/*
 * Draws the speed knobs. The constructor hands ProductKnobLAF the four embedded TimeSync pictures.
 * Each overlay paint first lets the base class draw, then lays a ring of ticks over it. The tick
 * list comes from getTickValues and is worked out again from the slider's range and name on every
 * paint.
 */
#include "TimeKnobLAF.h"

#include "resources/EmbeddedArt.h"

#include <BinaryData.h>

#include <cmath>

namespace HushSwayMachineUI
{
    TimeKnobLAF::TimeKnobLAF()
        : ProductKnobLAF (EmbeddedArt::drawable (BinaryData::TimeSync_BG_svg, BinaryData::TimeSync_BG_svgSize),
                          EmbeddedArt::drawable (BinaryData::TimeSync_Mask_svg, BinaryData::TimeSync_Mask_svgSize),
                          true,
                          false,
                          EmbeddedArt::drawable (BinaryData::TimeSync_Knob_svg, BinaryData::TimeSync_Knob_svgSize),
                          EmbeddedArt::drawable (BinaryData::TimeSync_Shine_svg, BinaryData::TimeSync_Shine_svgSize))
    {
    }

    TimeKnobLAF::~TimeKnobLAF() = default;

    juce::Array<float> TimeKnobLAF::getTickValues (const juce::Slider& slider)
    {
        const double minimum = slider.getMinimum();
        const double maximum = slider.getMaximum();
        double step = 1.0;

        // The millisecond knobs are named "... Time"; the note-value knobs get one tick per note value.
        if (slider.getName().containsIgnoreCase ("time"))
            step = maximum - minimum > 2000.0 ? 250.0 : 50.0;

        juce::Array<float> values;

        // An infinite maximum would never stop the loop below, so a non-finite range gets no ticks
        // at all.
        if (! std::isfinite (minimum) || ! std::isfinite (maximum))
            return values;

        // For example, a Time knob from 20 to 1000 ms steps by 50 and gets 20, 70, … 970, because
        // 1020 would pass the maximum. One from 0 to 5000 steps by 250 and gets 21 ticks, 0 to
        // 5000.
        for (double v = std::trunc (minimum); v <= maximum; v += step)
            values.add ((float) v);

        return values;
    }

    void TimeKnobLAF::drawKnobOverlay (juce::Graphics& g,
                                       juce::Slider& slider,
                                       bool hovered,
                                       bool down,
                                       juce::Rectangle<float> bounds,
                                       float sliderPos,
                                       float rotaryStartAngle,
                                       float rotaryEndAngle)
    {
        ProductKnobLAF::drawKnobOverlay (g, slider, hovered, down, bounds, sliderPos, rotaryStartAngle, rotaryEndAngle);
        drawTicks (g, getTickValues (slider), slider, hovered, down, 0.98f, 0.85f, bounds, rotaryStartAngle, rotaryEndAngle);
    }
} // namespace HushSwayMachineUI
