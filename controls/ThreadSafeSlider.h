#pragma once

#include "ThreadSafeComponent.h"

#include <atomic>

namespace ZelkAudio
{
    /** A juce::Slider that reports hover, press and wheel events through its callback lists and keeps its hover and
        pressed state in atomics that the knob and slider looks read while drawing. GenEditor makes one per float
        parameter; the main panel and the value labels build on it. */
    class ThreadSafeSlider : public juce::Slider,
                             public juce::Slider::Listener,
                             public ThreadSafeComponent
    {
    public:
        /** A default JUCE slider with this component name, the scroll wheel on and itself as a listener. */
        explicit ThreadSafeSlider (const juce::String& name);
        ~ThreadSafeSlider() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        bool hitTest (int x, int y) override;
        void resized() override;
        void sliderValueChanged (juce::Slider* slider) override;

        bool isEnabledThreadSafe() const override;
        juce::String getNameThreadSafe() const override;
        juce::Rectangle<int> getBoundsThreadSafe() const override;

        /** The hover state a look should draw: the atomic flag of a ThreadSafeSlider, JUCE's mouse state of any
            other slider. */
        static bool isHovered (const juce::Slider& slider);
        /** The pressed state a look should draw, likewise. */
        static bool isPressed (const juce::Slider& slider);

        /** True while the mouse is over the slider or its value label. */
        std::atomic<bool> hovered { false };
        /** True from a mouse-down on the slider or its value label to the next mouse-up. */
        std::atomic<bool> pressed { false };
        /** The value display reads "Off" while the value equals the range minimum. */
        bool offAtMinimum = false;

    private:
        static bool acceptsPress (const juce::MouseEvent& e) noexcept;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ThreadSafeSlider)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadSafeSlider)
    };
} // namespace ZelkAudio
