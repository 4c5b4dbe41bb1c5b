#pragma once

#include "controls/DrawableButtonLAF.h"
#include "controls/HorizontalSliderLAF.h"
#include "controls/MouseReactiveUiNames.h"
#include "controls/PluginLogo.h"
#include "controls/ZelkLogo.h"
#include "panel/ComboBoxButtonList.h"
#include "panel/ComboBoxRadioGroup.h"
#include "panel/FlutterKnobLAF.h"
#include "panel/PanelControls.h"
#include "panel/TimeKnobLAF.h"
#include "panel/ToneControlSection.h"
#include "panel/WarbleFlutterNames.h"
#include "scope/OscilloscopeDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace HushSwayMachineUI
{
    struct TimeModeToggle;

    /** The product's main panel: it fills the product editor and places GenEditor's controls on the 1628 x 662
        design canvas with the product's artwork, number boxes and names, around its own children (oscilloscope,
        tone section, name plates, flutter-type buttons, instability selector, name overlays and both logos).
        GenEditor keeps owning the controls; the panel gives them looks and handlers and takes both back when it
        goes. Message thread. */
    class UI : public juce::Component
    {
    public:
        /** The arrays are GenEditor's, in the kernel's parameter order; they and the capture object must outlive
            the panel. Arrays that do not hold the expected controls are reported and replaced by stand-ins (see
            PanelControls). */
        UI (ZelkAudio::Oscilloscope::Processor& scope,
            juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders,
            juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons,
            juce::OwnedArray<juce::ComboBox>& comboBoxes,
            juce::OwnedArray<ZelkAudio::SliderLabel>& labels);
        ~UI() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Called on each click of the maker logo; the product editor shows the window-size panel. */
        std::function<void()> onLogoClick;

        ZelkAudio::Oscilloscope::Display scopeDisplay;

    private:
        PanelControls controls;

    public:
        /** The controls the panel places: GenEditor's, or stand-ins when they did not match (see controlsCheck). */
        juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders;
        juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons;
        juce::OwnedArray<juce::ComboBox>& comboBoxes;
        juce::OwnedArray<ZelkAudio::SliderLabel>& labels;

        ToneControlSection toneControlSection;
        FlutterKnobLAF flutterKnobLAF;
        WarbleFlutterNames warbleNames;
        WarbleFlutterNames flutterNames;
        ComboBoxButtonList flutterTypeList;
        ComboBoxRadioGroup instabilityTypeGroup;
        TimeKnobLAF timeKnobLAF;
        HorizontalSliderLAF instabilitySliderLAF;
        HorizontalSliderLAF intensitySliderLAF;
        DrawableButtonLAF timeModeButtonLAF;
        ZelkAudio::MouseReactiveUiNames hoverNames;
        ZelkAudio::MouseReactiveUiNames percentNames;
        ZelkAudio::MouseReactiveUiNames timeSyncNames;
        ZelkAudio::MouseReactiveUiNames msNames;
        juce::Image backgroundImage;
        ZelkLogo makerLogo;
        PluginLogo productLogo;

        /** Whether GenEditor's arrays held the controls the panel expects; the failure names the first mismatch. */
        const juce::Result& controlsCheck() const noexcept { return controls.checkResult; }

    private:
        using NumberBoxImages = std::pair<int, juce::Image>[4];

        void setUpScopeDisplay();
        void setUpKnobsAndSliders();
        void setUpNumberBoxes();
        void setUpTimeModeToggles();
        void setUpSelectors();
        void setUpNames();
        void setUpLogos();
        void addNumberBox (ZelkAudio::SliderLabel& label, const NumberBoxImages& images);
        void showControlsError();

        /** Shows the speed knob and read-out of the mode the toggle is in, hides its twin and lays out again. */
        void timeModeClicked (const TimeModeToggle& mode);

        void layOutChildren();
        void layOutLogos();
        void placeNames();

        std::unique_ptr<juce::Label> controlsError;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UI)
    };
}
