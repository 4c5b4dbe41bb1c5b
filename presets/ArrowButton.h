#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace ZelkPresetMenu
{
    /** One of the preset bar's arrow buttons: 0 undo, 1 redo, 2 previous preset, 3 next preset. It draws the icon
        of its own hover and press state over its whole bounds, faded while disabled; a type without icons draws a
        framed text instead. */
    class ArrowButton : public juce::Button
    {
    public:
        explicit ArrowButton (int type);
        ~ArrowButton() override;

        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        /** Enables or disables the button; a disabled one forgets that the mouse was over it or pressing it. */
        void setEnabledClearingState (bool enabled);
        /** Out of sight the button rests without asking where the mouse is, which would open the display. */
        void enablementChanged() override;

        /** The text drawn when the type has no icons. */
        static juce::String fallbackText (int type);

        std::atomic<bool> hovered { false };
        std::atomic<bool> pressed { false };
        const int type;
        std::unique_ptr<juce::Drawable> normalIcon, hoverIcon, pressedIcon;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowButton)
    };
}
