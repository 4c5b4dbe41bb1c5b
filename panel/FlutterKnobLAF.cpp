/*
 * Gives the large knobs their look. It builds the product knob style from three embedded drawings:
 * background, mask and knob. On each overlay pass it lets the base draw first, then adds a ring of
 * nine ticks at equal steps from 0 to 100.
 */
#include "FlutterKnobLAF.h"

#include "resources/EmbeddedArt.h"

#include <BinaryData.h>

namespace HushSwayMachineUI
{
    // Each drawing is decoded from the binary data compiled into the plug-in, so the look needs no
    // files at run time.
    FlutterKnobLAF::FlutterKnobLAF()
        : ProductKnobLAF (EmbeddedArt::drawable (BinaryData::Flutter_BG_svg, BinaryData::Flutter_BG_svgSize),
                          EmbeddedArt::drawable (BinaryData::Flutter_Mask_svg, BinaryData::Flutter_Mask_svgSize),
                          true,
                          false,
                          EmbeddedArt::drawable (BinaryData::Flutter_Knob_svg, BinaryData::Flutter_Knob_svgSize),
                          nullptr)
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
        // The base overlay goes first so the ticks are painted over it rather than hidden beneath
        // it.
        ProductKnobLAF::drawKnobOverlay (g, slider, hovered, down, bounds, sliderPos, rotaryStartAngle, rotaryEndAngle);

        // Every eighth of the percent range.
        static const juce::Array<float> ticks { 0.0f, 12.5f, 25.0f, 37.5f, 50.0f, 62.5f, 75.0f, 87.5f, 100.0f };
        // The tick list is static, so it is built once and shared by every instance of this look.
        drawTicks (g, ticks, slider, hovered, down, 0.75f, 0.62f, bounds, rotaryStartAngle, rotaryEndAngle);
    }
} // namespace HushSwayMachineUI
