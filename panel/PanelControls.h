#pragma once

#include "controls/SliderLabel.h"
#include "controls/ThreadSafeButton.h"
#include "controls/ThreadSafeSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace HushSwayMachineUI
{
    /** GenEditor's four control arrays as the main panel reaches them: by fixed index, in the byte-wise order of the
        kernel's parameter names. The arrays are checked once against the parameter IDs those indices stand for.
        When they disagree (a parameter added, renamed or reordered without the panel following), the check fails
        with a message naming the first mismatch, and the panel is handed disabled, unbound stand-in controls of
        the expected kinds and count instead, so no index ever reads past an array or drives the wrong parameter. */
    class PanelControls
    {
    public:
        enum SliderIndex
        {
            brightSlider = 0,
            darkSlider,
            flutterSpeedSyncSlider,
            flutterSpeedTimeSlider,
            flutterSlider,
            instabilitySlider,
            intensitySlider,
            noiseSlider,
            saturateSlider,
            volumeSlider,
            warbleSpeedSyncSlider,
            warbleSpeedTimeSlider,
            warbleWidthSlider,
            warbleSlider,
            widthSlider,
            numSliders
        };

        enum ButtonIndex
        {
            flutterTimeModeButton = 0,
            toneControlButton,
            warbleTimeModeButton,
            numButtons
        };

        enum ComboBoxIndex
        {
            instabilityTypeComboBox = 0,
            tapeFlutterTypeComboBox,
            numComboBoxes
        };

        /** The parameter ID each index stands for. */
        static const char* const sliderIds[numSliders];
        static const char* const buttonIds[numButtons];
        static const char* const comboBoxIds[numComboBoxes];

        PanelControls (juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders,
                       juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons,
                       juce::OwnedArray<juce::ComboBox>& comboBoxes,
                       juce::OwnedArray<ZelkAudio::SliderLabel>& labels);
        ~PanelControls();

        /** Whether the arrays hold the expected controls: every control's name, read as a parameter ID (blanks
            dropped, lower case), must be the ID of its index, and value label i must show slider i. */
        static juce::Result check (const juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders,
                                   const juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons,
                                   const juce::OwnedArray<juce::ComboBox>& comboBoxes,
                                   const juce::OwnedArray<ZelkAudio::SliderLabel>& labels);

        /** The outcome of the check made at construction. */
        const juce::Result checkResult;

    private:
        struct StandIns;
        std::unique_ptr<StandIns> standIns;

    public:
        /** The arrays the panel works on: GenEditor's when the check passed, the stand-ins otherwise. */
        juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders;
        juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons;
        juce::OwnedArray<juce::ComboBox>& comboBoxes;
        juce::OwnedArray<ZelkAudio::SliderLabel>& labels;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelControls)
    };
}
