#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace HushSwayMachineUI::KnobArt
{
    /** The value angle of a knob, clockwise from twelve o'clock. */
    inline float valueAngle (float sliderPos, float rotaryStartAngle, float rotaryEndAngle)
    {
        return rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * sliderPos;
    }

    /** The knob picture centred in bounds and turned about their centre by angle. */
    inline void drawTurned (juce::Graphics& g, const juce::Drawable* knob, juce::Rectangle<float> bounds, float angle)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (angle, bounds.getCentreX(), bounds.getCentreY()));

        if (knob != nullptr)
            knob->drawWithin (g, bounds, juce::RectanglePlacement::centred, 1.0f);
    }

    /** A fixed picture (the shine) centred in bounds, unturned. */
    inline void drawFixed (juce::Graphics& g, const juce::Drawable* picture, juce::Rectangle<float> bounds)
    {
        if (picture != nullptr)
            picture->drawWithin (g, bounds, juce::RectanglePlacement::centred, 1.0f);
    }
} // namespace HushSwayMachineUI::KnobArt
