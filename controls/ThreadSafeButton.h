#pragma once

#include "ThreadSafeComponent.h"

namespace ZelkAudio
{
    /** A juce::ToggleButton that reports hover and press events through its callback lists; its hover and pressed
        state is JUCE's button state. GenEditor makes one per switch parameter; the main panel and the scope display
        make more. */
    class ThreadSafeButton : public juce::ToggleButton,
                             public juce::Button::Listener,
                             public ThreadSafeComponent
    {
    public:
        /** A toggle button whose text and component name are both name, with itself as a listener. */
        explicit ThreadSafeButton (const juce::String& name);
        ~ThreadSafeButton() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        bool hitTest (int x, int y) override;
        void resized() override;
        void buttonClicked (juce::Button* button) override;

        bool isEnabledThreadSafe() const override;
        juce::String getNameThreadSafe() const override;
        juce::Rectangle<int> getBoundsThreadSafe() const override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadSafeButton)
    };
} // namespace ZelkAudio
