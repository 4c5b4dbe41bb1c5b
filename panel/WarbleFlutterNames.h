#pragma once

#include "controls/ThreadSafeSlider.h"

#include <atomic>
#include <memory>

namespace HushSwayMachineUI
{
    /** The name plate of one large knob (Warble or Flutter) in segmented lettering: a lit copy of the lettering is
        drawn over the unlit one, its opacity following the knob's value and rising a little while the knob is
        hovered. It follows a knob it does not own and takes everything it attached off that knob again. */
    class WarbleFlutterNames : public juce::Component,
                               private juce::Slider::Listener
    {
    public:
        /** isFlutter picks the flutter plate's art, else the warble plate's. */
        WarbleFlutterNames (ZelkAudio::ThreadSafeSlider& knob, bool isFlutter);
        ~WarbleFlutterNames() override;

        void paint (juce::Graphics& g) override;

        /** Opacity of the lit lettering for a knob value, range and hover state: the linear position in the range,
            plus 0.14 while hovered, clamped to 0..1; 0 for an empty or non-finite range. */
        static float litOpacity (double value, double minimum, double maximum, bool hovered);
        /** The opacity the next paint uses. */
        float getLitOpacity() const;

    private:
        void sliderValueChanged (juce::Slider*) override;

        ZelkAudio::ThreadSafeSlider& knob;
        // The knob belongs to GenEditor; this tells whether it is still there to detach from.
        juce::Component::SafePointer<ZelkAudio::ThreadSafeSlider> knobWatch;
        std::unique_ptr<juce::Drawable> unlitSign;
        std::unique_ptr<juce::Drawable> litSign;
        std::atomic<bool> hovered { false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarbleFlutterNames)
    };
} // namespace HushSwayMachineUI
