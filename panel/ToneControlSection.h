#pragma once

#include "HiLoCutLAF.h"
#include "ToneControlKnobLAF.h"
#include "controls/DrawableButtonLAF.h"
#include "controls/MouseReactiveUiNames.h"
#include "controls/SliderLabel.h"
#include "controls/ThreadSafeButton.h"
#include "controls/ThreadSafeSlider.h"

#include <atomic>
#include <memory>

namespace HushSwayMachineUI
{
    /** The tone strip of the main panel: GenEditor's Saturate, Noise, Width and Volume knobs, Dark and Bright bars,
        their number boxes and the tone power switch, re-parented here with the product's looks, names and units.
        A cover slides over the strip while the tone section is switched off (a click, automation or a preset) and
        out of sight below it while it is on. The main panel places the knobs, bars, boxes, names and icons; the
        section places the switch, the cover and the two name overlays. */
    class ToneControlSection : public juce::Component
    {
    public:
        /** The picture that hides the switched-off tone section; it takes the clicks meant for the controls below. */
        class Cover : public juce::Component
        {
        public:
            Cover();
            ~Cover() override;

            void paint (juce::Graphics& g) override;

            std::unique_ptr<juce::Drawable> drawable;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Cover)
        };

        /** The lists are GenEditor's, in its parameter order; they must hold its full control set. */
        ToneControlSection (juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders,
                            juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons,
                            juce::OwnedArray<ZelkAudio::SliderLabel>& labels);
        ~ToneControlSection() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The cover, for reading where it lies. */
        const Cover& getCover() const noexcept { return cover; }
        /** True while the cover is sliding. */
        bool isCoverSliding() const;

        /** Looks of the Dark and Bright bars; the panel's layout sets their thumb end margins. */
        HiLoCutLAF darkLAF { false };
        HiLoCutLAF brightLAF { false };
        /** The six control names and the six unit texts; the panel's layout places them. */
        ZelkAudio::MouseReactiveUiNames names;
        ZelkAudio::MouseReactiveUiNames units;
        /** Where the saturation and noise icons are drawn, in section coordinates; set by the panel's layout. An icon
            stays hidden while its rectangle is no wider than 2. */
        juce::Rectangle<float> saturateIconBounds;
        juce::Rectangle<float> noiseIconBounds;

    private:
        void addNumberBox (ZelkAudio::SliderLabel* label, const std::pair<int, juce::Image>* stateImages);
        void powerSwitchClicked();
        ZelkAudio::ThreadSafeButton* powerSwitch() const;

        juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders;
        juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons;
        juce::OwnedArray<ZelkAudio::SliderLabel>& labels;
        DrawableButtonLAF powerButtonLAF;
        ToneControlKnobLAF knobLAF { false };
        ToneControlKnobLAF volumeKnobLAF { true };
        std::unique_ptr<juce::Drawable> saturateIcon;
        std::unique_ptr<juce::Drawable> noiseIcon;
        std::atomic<bool> toneControlOn { false };
        juce::Rectangle<int> coverBounds[2];
        juce::ComponentAnimator animator;
        Cover cover;
        // The controls belong to GenEditor; these tell the destructor which of them are still there to detach from.
        juce::Array<juce::Component::SafePointer<juce::Component>> styledControls;
        juce::Component::SafePointer<ZelkAudio::ThreadSafeButton> powerSwitchWatch;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneControlSection)
    };
} // namespace HushSwayMachineUI
