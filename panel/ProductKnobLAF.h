#pragma once

#include "controls/RoundedRotaryArcLAF.h"

namespace HushSwayMachineUI
{
    /** What the product's three knob looks share: the maker's arc knob in the product's dark arc colours and without
        a thumb dot, with the knob picture turned to the value, an optional fixed shine over it, and the colours of
        a scale of ticks for the looks that draw one. */
    class ProductKnobLAF : public RoundedRotaryArcLAF
    {
    public:
        ProductKnobLAF (std::unique_ptr<juce::Drawable> background,
                        std::unique_ptr<juce::Drawable> mask,
                        bool arcFromStart,
                        bool arcFromCentre,
                        std::unique_ptr<juce::Drawable> knobPicture,
                        std::unique_ptr<juce::Drawable> shinePicture);
        ~ProductKnobLAF() override;

        /** The turned knob, then the shine. */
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
        /** Drawn unturned over the knob; may be null. */
        std::unique_ptr<juce::Drawable> shine;
        /** The colours of the ticks. */
        MarkColours tickColours { juce::Colour (0xffb7cbd5), juce::Colour (0xff2f2f2f), juce::Colour (0xff1a1a1a),
                                  juce::Colour (0xff121212) };

    protected:
        /** A ring of ticks between two radii (fractions of half the knob's shorter side), in the tick colours. */
        void drawTicks (juce::Graphics& g,
                        const juce::Array<float>& values,
                        juce::Slider& slider,
                        bool hovered,
                        bool down,
                        float outerRadiusFactor,
                        float innerRadiusFactor,
                        juce::Rectangle<float> bounds,
                        float rotaryStartAngle,
                        float rotaryEndAngle) const;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductKnobLAF)
    };
} // namespace HushSwayMachineUI
