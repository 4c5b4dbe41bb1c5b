#pragma once

#include "ProductKnobLAF.h"

namespace HushSwayMachineUI
{
    /** Look of the two large knobs, Warble and Flutter: the product knob with a ring of nine ticks at every eighth
        of the range. */
    class FlutterKnobLAF : public ProductKnobLAF
    {
    public:
        FlutterKnobLAF();
        ~FlutterKnobLAF() override;

        void drawKnobOverlay (juce::Graphics& g,
                              juce::Slider& slider,
                              bool hovered,
                              bool down,
                              juce::Rectangle<float> bounds,
                              float sliderPos,
                              float rotaryStartAngle,
                              float rotaryEndAngle) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlutterKnobLAF)
    };
} // namespace HushSwayMachineUI
