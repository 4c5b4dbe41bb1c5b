#include "WarbleFlutterNames.h"

#include "resources/EmbeddedArt.h"

#include <BinaryData.h>

#include <cmath>

namespace HushSwayMachineUI
{
    WarbleFlutterNames::WarbleFlutterNames (ZelkAudio::ThreadSafeSlider& knobToFollow, bool isFlutter)
        : knob (knobToFollow),
          knobWatch (&knobToFollow),
          unlitSign (
              isFlutter ? EmbeddedArt::drawable (BinaryData::Flutter_Sign_Off_svg, BinaryData::Flutter_Sign_Off_svgSize)
                        : EmbeddedArt::drawable (BinaryData::Warble_Sign_Off_svg, BinaryData::Warble_Sign_Off_svgSize)),
          litSign (
              isFlutter ? EmbeddedArt::drawable (BinaryData::Flutter_Sign_On_svg, BinaryData::Flutter_Sign_On_svgSize)
                        : EmbeddedArt::drawable (BinaryData::Warble_Sign_On_svg, BinaryData::Warble_Sign_On_svgSize))
    {
        // A listener rather than the knob's onValueChange, so whatever else follows the knob keeps following it, and
        // the plate can take itself off again.
        knob.addListener (this);

        // The knob's hover list has no removal; the callback outlives the plate and must then do nothing.
        const SafePointer<WarbleFlutterNames> plate (this);
        knob.hoverCallbacks.add ([plate] (bool isHovered)
        {
            if (plate == nullptr)
                return;

            plate->hovered.store (isHovered);
            plate->repaint();
        });
    }

    WarbleFlutterNames::~WarbleFlutterNames()
    {
        if (knobWatch != nullptr)
            knob.removeListener (this);
    }

    float WarbleFlutterNames::litOpacity (double value, double minimum, double maximum, bool isHovered)
    {
        const double range = maximum - minimum;

        // An empty range has no position; the plate then shows only the hover glow.
        double position = range > 0.0 && std::isfinite (range) ? (value - minimum) / range : 0.0;

        if (! std::isfinite (position))
            position = 0.0;

        if (isHovered)
            position += (double) 0.14f;

        return (float) juce::jlimit (0.0, 1.0, position);
    }

    float WarbleFlutterNames::getLitOpacity() const
    {
        if (knobWatch == nullptr)
            return 0.0f;

        return litOpacity (knob.getValue(), knob.getMinimum(), knob.getMaximum(), hovered.load());
    }

    void WarbleFlutterNames::paint (juce::Graphics& g)
    {
        const auto bounds = getLocalBounds().toFloat();

        if (unlitSign != nullptr)
            unlitSign->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit, 1.0f);

        if (litSign != nullptr)
            litSign->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit, getLitOpacity());
    }

    void WarbleFlutterNames::sliderValueChanged (juce::Slider*)
    {
        repaint();
    }
} // namespace HushSwayMachineUI
