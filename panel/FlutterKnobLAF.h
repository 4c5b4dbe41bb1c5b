#pragma once

#include "controls/RoundedRotaryArcLAF.h"

namespace HushSwayMachineUI
{
    /** Look of the two large knobs, Warble and Flutter: the maker's arc knob without a thumb dot, with the knob
        picture turned to the value and a ring of nine ticks at every eighth of the range. */
    class FlutterKnobLAF : public RoundedRotaryArcLAF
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
        bool shouldDrawThumb() override;

        /** The rotating knob picture. */
        std::unique_ptr<juce::Drawable> knob;
        /** Ticks at or below the value: normal, hovered or pressed, disabled. */
        juce::Colour tickColours[3] { juce::Colour (0xff2f2f2f), juce::Colour (0xff1a1a1a), juce::Colour (0xff121212) };
        /** Ticks above the value, and all ticks at a value of exactly 0. */
        juce::Colour inactiveTickColour { 0xffb7cbd5 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlutterKnobLAF)
    };
} // namespace HushSwayMachineUI
