#pragma once

#include "ThreadSafeSlider.h"

#include <atomic>
#include <memory>
#include <utility>

namespace ZelkAudio
{
    /** The value read-out of one ThreadSafeSlider: shows its value in the maker's number format (or through a
        translator), draws a background image per interaction state, drags its slider and takes a typed value after
        a double-click. GenEditor makes one per slider; the main panel uses them as its number boxes. */
    class SliderLabel : public juce::Label,
                        public juce::Slider::Listener,
                        public ThreadSafeComponent
    {
    public:
        /** Converts between slider values and texts for a label that does not show plain numbers. */
        class Translator
        {
        public:
            Translator() = default;
            virtual ~Translator() = default;
            /** The text shown for a slider value. */
            virtual juce::String valueToText (double value) const = 0;
            /** The slider value a typed text stands for. */
            virtual double textToValue (const juce::String& text) const = 0;
            /** The characters the text editor accepts. */
            virtual juce::String getAllowedCharacters() const = 0;
            /** The longest text the text editor accepts. */
            virtual int getMaximumTextLength() const = 0;
            /** A new copy of this translator. */
            virtual std::unique_ptr<Translator> clone() const = 0;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Translator)
        };

        class NoteValueTranslator;

        /** Interaction states, indexing the background images. */
        enum State
        {
            disabledState = 0,
            normalState = 1,
            hoverState = 2,
            pressedState = 3
        };

        /** Takes ownership of translator, which may be null. The slider is meant to outlive the label; a label left
            without its slider may only be destroyed. */
        SliderLabel (ThreadSafeSlider& slider, bool forwardMouseToSlider, Translator* translator);
        ~SliderLabel() override;

        /** Replaces the background image of each (state, image) pair of the four given; null changes nothing. */
        void setStateImages (const std::pair<int, juce::Image>* images);
        /** Each setter stores its field below and repaints. */
        void setValueFont (const juce::Font& newFont);
        void setFontHeightFactor (float factor);
        void setTextColours (juce::Colour normal, juce::Colour hover, juce::Colour disabled);
        void setEditorOffset (float x, float y);

        /** The text shown for the slider's current value. */
        juce::String formatValue() const;

        /** The maker's number format: as many decimals as the interval has, cut rather than rounded, trailing zeros
            dropped but at least one decimal; whole steps show plain numbers. */
        static juce::String formatNumber (double value, double interval);

        /** The characters and the length the in-place editor accepts. */
        const juce::String& getAllowedCharacters() const noexcept { return allowedCharacters; }
        int getMaximumTextLength() const noexcept { return maximumTextLength; }

        void sliderValueChanged (juce::Slider* changed) override;

        bool isEnabledThreadSafe() const override;
        juce::String getNameThreadSafe() const override;
        juce::Rectangle<int> getBoundsThreadSafe() const override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void paint (juce::Graphics& g) override;

        /** True while the mouse is over the label. */
        std::atomic<bool> hovered { false };
        /** True while a mouse button is down on the label. */
        std::atomic<bool> pressed { false };

        /** Font of the value text; its height is replaced when drawing. Changes show at the next repaint. */
        juce::Font valueFont;
        /** Value text height as a fraction of the label height. */
        float fontHeightFactor = 0.6f;
        /** Text colours; the hover colour is also the in-place editor's. */
        juce::Colour normalTextColour { 0xb2ffffff }, hoverTextColour { 0xffffffff }, disabledTextColour { 0xff808080 };
        /** Shift of the in-place editor, as fractions of the label's width and height. */
        juce::Point<float> editorOffset;

    protected:
        void editorShown (juce::TextEditor* textEditor) override;
        void textWasEdited() override;

    private:
        int getStateIndex() const;
        juce::Colour getTextColour() const;
        juce::Font getSizedValueFont() const;
        void computeInputLimits();
        void repaintForHover();

        ThreadSafeSlider& slider;
        juce::WeakReference<ThreadSafeSlider> sliderRef;
        const bool forwardMouseToSlider;
        std::unique_ptr<Translator> translator;
        juce::String editStartText;
        juce::Image stateImages[4];
        juce::String allowedCharacters;
        int maximumTextLength = 0;
        bool isSync = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLabel)
    };
} // namespace ZelkAudio
