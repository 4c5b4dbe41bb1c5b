#include "FlutterKnobLAF.h"

#include "KnobArt.h"
#include "PanelArtwork.h"

#include <BinaryData.h>

namespace HushSwayMachineUI
{
    FlutterKnobLAF::FlutterKnobLAF()
        : RoundedRotaryArcLAF (makeDrawable (BinaryData::Flutter_BG_svg, BinaryData::Flutter_BG_svgSize),
                               makeDrawable (BinaryData::Flutter_Mask_svg, BinaryData::Flutter_Mask_svgSize),
                               nullptr,
                               0,
                               juce::Colour (0xff2f2f2f),
                               juce::Colour (0xff1a1a1a),
                               juce::Colour (0xff121212),
                               true,
                               false,
                               nullptr),
          knob (makeDrawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize))
    {
    }

    FlutterKnobLAF::~FlutterKnobLAF() = default;

    void FlutterKnobLAF::drawKnobOverlay (juce::Graphics& g,
                                          juce::Slider& slider,
                                          bool hovered,
                                          bool down,
                                          juce::Rectangle<float> bounds,
                                          float sliderPos,
                                          float rotaryStartAngle,
                                          float rotaryEndAngle)
    {
        KnobArt::drawTurned (g, knob.get(), bounds, KnobArt::valueAngle (sliderPos, rotaryStartAngle, rotaryEndAngle));

        // Every eighth of the percent range.
        static const juce::Array<float> ticks { 0.0f, 12.5f, 25.0f, 37.5f, 50.0f, 62.5f, 75.0f, 87.5f, 100.0f };

        drawValueArc (g,
                      ticks,
                      slider,
                      hovered,
                      down,
                      0.75f,
                      0.62f,
                      bounds,
                      rotaryStartAngle,
                      rotaryEndAngle,
                      0.019f * bounds.getHeight(),
                      inactiveTickColour,
                      tickColours[0],
                      tickColours[1],
                      tickColours[2]);
    }

    bool FlutterKnobLAF::shouldDrawThumb()
    {
        return false;
    }
} // namespace HushSwayMachineUI
