#include "TimeKnobLAF.h"

#include "KnobArt.h"
#include "PanelArtwork.h"

#include <BinaryData.h>

#include <cmath>

namespace HushSwayMachineUI
{
    TimeKnobLAF::TimeKnobLAF()
        : RoundedRotaryArcLAF (makeDrawable (BinaryData::TimeSync_BG_svg, BinaryData::TimeSync_BG_svgSize),
                               makeDrawable (BinaryData::TimeSync_Mask_svg, BinaryData::TimeSync_Mask_svgSize),
                               nullptr,
                               0,
                               juce::Colour (0xff2f2f2f),
                               juce::Colour (0xff1a1a1a),
                               juce::Colour (0xff121212),
                               true,
                               false,
                               nullptr),
          knob (makeDrawable (BinaryData::TimeSync_Knob_svg, BinaryData::TimeSync_Knob_svgSize)),
          shine (makeDrawable (BinaryData::TimeSync_Shine_svg, BinaryData::TimeSync_Shine_svgSize))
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

        if (! std::isfinite (minimum) || ! std::isfinite (maximum))
            return values;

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
        KnobArt::drawTurned (g, knob.get(), bounds, KnobArt::valueAngle (sliderPos, rotaryStartAngle, rotaryEndAngle));
        KnobArt::drawFixed (g, shine.get(), bounds);

        drawValueArc (g,
                      getTickValues (slider),
                      slider,
                      hovered,
                      down,
                      0.98f,
                      0.85f,
                      bounds,
                      rotaryStartAngle,
                      rotaryEndAngle,
                      0.019f * bounds.getHeight(),
                      inactiveTickColour,
                      tickColours[0],
                      tickColours[1],
                      tickColours[2]);
    }

    bool TimeKnobLAF::shouldDrawThumb()
    {
        return false;
    }
} // namespace HushSwayMachineUI
