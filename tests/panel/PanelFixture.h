#pragma once

#include "tests/editor/EditorTestSupport.h"

#include "editor/GenEditor.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "engine/bridge/GenWrapper.h"
#include "panel/HushSwayMachineUI.h"

#include <gtest/gtest.h>

#include <memory>

namespace hush::test
{
    /** The main panel over a GenEditor of a real processor, as the product editor builds it, without the editor
        around it; the panel can be closed while the controls live on. */
    struct PanelFixture : ::testing::Test
    {
        using Index = HushSwayMachineUI::PanelControls;

        ScopedTemporaryHome home;
        HushSwayMachineAudioProcessor processor;
        GenEditor genEditor { processor.getGenWrapper() };
        std::unique_ptr<HushSwayMachineUI::UI> panel = makePanel();

        std::unique_ptr<HushSwayMachineUI::UI> makePanel()
        {
            return std::make_unique<HushSwayMachineUI::UI> (processor.oscilloscopeProcessor,
                                                            genEditor.sliders,
                                                            genEditor.buttons,
                                                            genEditor.comboBoxes,
                                                            genEditor.sliderLabels);
        }

        juce::RangedAudioParameter& parameter (const char* id)
        {
            auto* found = processor.getGenWrapper().getParameters().getParameter (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        /** A host change of a parameter, in its normalised range. */
        void automate (const char* id, float normalised) { parameter (id).setValueNotifyingHost (normalised); }

        ZelkAudio::ThreadSafeSlider& slider (int index) { return *genEditor.sliders[index]; }
        ZelkAudio::SliderLabel& label (int index) { return *genEditor.sliderLabels[index]; }
        ZelkAudio::ThreadSafeButton& toggle (int index) { return *genEditor.buttons[index]; }
    };
}
