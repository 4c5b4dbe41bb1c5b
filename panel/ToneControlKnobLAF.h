#pragma once

#include "controls/RoundedRotaryArcLAF.h"

namespace HushSwayMachineUI
{
    /** Look of the tone section's four small knobs: the maker's arc knob without a thumb dot, the knob picture turned
        to the value and a fixed shine. Saturate, Noise and Width fill their arc from the start of the range; Volume
        fills it from the middle (0 dB) towards the value. */
    class ToneControlKnobLAF : public RoundedRotaryArcLAF
    {
    public:
        explicit ToneControlKnobLAF (bool arcFromCentre);
        ~ToneControlKnobLAF() override;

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
        /** Drawn unturned over the knob. */
        std::unique_ptr<juce::Drawable> shine;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneControlKnobLAF)
    };
} // namespace HushSwayMachineUI
