#pragma once

#include "controls/RoundedRotaryArcLAF.h"

namespace HushSwayMachineUI
{
    /** Look of the four speed knobs (warble and flutter, in milliseconds and as note values): the maker's arc knob
        without a thumb dot, the knob picture turned to the value, a fixed shine over it and a ring of ticks whose
        spacing follows the knob's range. */
    class TimeKnobLAF : public RoundedRotaryArcLAF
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
        bool shouldDrawThumb() override;

        /** The tick values of a speed knob: one per note value for the sync knobs; every 50 ms, or every 250 ms on
            ranges longer than 2000 ms, for the knobs whose name says Time. They start at the minimum cut to a
            whole number and never pass the maximum. */
        static juce::Array<float> getTickValues (const juce::Slider& slider);

        /** The rotating knob picture. */
        std::unique_ptr<juce::Drawable> knob;
        /** Drawn unturned over the knob. */
        std::unique_ptr<juce::Drawable> shine;
        /** Ticks at or below the value: normal, hovered or pressed, disabled. */
        juce::Colour tickColours[3] { juce::Colour (0xff2f2f2f), juce::Colour (0xff1a1a1a), juce::Colour (0xff121212) };
        /** Ticks above the value, and all ticks at a value of exactly 0. */
        juce::Colour inactiveTickColour { 0xffb7cbd5 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeKnobLAF)
    };
} // namespace HushSwayMachineUI
