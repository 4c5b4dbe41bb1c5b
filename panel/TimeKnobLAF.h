#pragma once

#include "ProductKnobLAF.h"

namespace HushSwayMachineUI
{
    /** Look of the four speed knobs (warble and flutter, in milliseconds and as note values): the product knob with
        its shine and a ring of ticks whose spacing follows the knob's range. */
    class TimeKnobLAF : public ProductKnobLAF
    {
    public:
        TimeKnobLAF();
        ~TimeKnobLAF() override;

        void drawKnobOverlay (juce::Graphics& g,
                              juce::Slider& slider,
                              bool hovered,
                              bool down,
                              juce::Rectangle<float> bounds,
                              float sliderPos,
                              float rotaryStartAngle,
                              float rotaryEndAngle) override;

        /** The tick values of a speed knob: one per note value for the sync knobs; every 50 ms, or every 250 ms on
            ranges longer than 2000 ms, for the knobs whose name says Time. They start at the minimum cut to a
            whole number and never pass the maximum. */
        static juce::Array<float> getTickValues (const juce::Slider& slider);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeKnobLAF)
    };
} // namespace HushSwayMachineUI
