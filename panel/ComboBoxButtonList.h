#pragma once

#include "controls/DrawableButtonLAF.h"
#include "controls/ThreadSafeButton.h"

#include <memory>

namespace HushSwayMachineUI
{
    /** The items of a combo box shown as a column of image buttons, one per item, lit for the selected item. A
        click lights its button at once and selects the item on the combo box asynchronously; a selection made
        elsewhere (automation, presets) moves the lit button. The main panel shows the tape flutter type with it. */
    class ComboBoxButtonList : public juce::Component,
                               private juce::ComboBox::Listener
    {
    public:
        /** The item buttons' look: the button art of each state with the item's text written over it. */
        class ButtonLAF : public DrawableButtonLAF
        {
        public:
            /** The art of the six states a button can show (the list has no disabled art). */
            struct Initializer
            {
                std::unique_ptr<juce::Drawable> offNormal, offHover, offClick;
                std::unique_ptr<juce::Drawable> onNormal, onHover, onClick;
            };

            explicit ButtonLAF (Initializer art);
            ~ButtonLAF() override;

            void drawButtonOverlay (juce::Graphics& g,
                                    juce::ToggleButton& button,
                                    bool highlighted,
                                    bool down,
                                    juce::Rectangle<float> bounds) override;

            /** The height/width aspect of the first off-state drawing present (disabled, normal, hover, down);
                0.5 without one. */
            float getButtonAspect() const;

            /** Font of the item text; its height is replaced when drawing. */
            juce::Font textFont;
            /** Text shift as fractions of the button's width, by [off/on][down, hovered, neither]. */
            float textOffsetX[2][3] {};
            float textOffsetY[2][3] {};
            /** Font height as a fraction of the button's height. */
            float textHeightFactor = 0.55f;
            /** Text colour of a button that is off [0] and on [1]. */
            juce::Colour textColours[2] { juce::Colour (0x00000000), juce::Colour (0x00000000) };

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
        };

        /** The combo box's items must exist already; the box must outlive the list or be destroyed only after it. */
        ComboBoxButtonList (juce::ComboBox& comboBox, ButtonLAF::Initializer art);
        ~ComboBoxButtonList() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The item buttons, button i for item index i. */
        const juce::OwnedArray<ZelkAudio::ThreadSafeButton>& getButtons() const noexcept { return buttons; }

        /** The item-text look shared by all buttons; the panel sets its text fields. */
        ButtonLAF buttonLAF;

    private:
        void comboBoxChanged (juce::ComboBox* changed) override;
        void buttonClicked (int index);

        juce::ComboBox& comboBox;
        juce::Component::SafePointer<juce::ComboBox> comboBoxWatch;
        juce::OwnedArray<ZelkAudio::ThreadSafeButton> buttons;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxButtonList)
    };
} // namespace HushSwayMachineUI
