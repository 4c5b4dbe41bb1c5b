/*
 * Creates fifteen sliders, each with its own label, plus three buttons and two combo boxes filled
 * with items, all tied to no parameter. check passes all four arrays to PanelControls::check, so a
 * test edits the arrays first and then reads the result.
 */
#pragma once

#include "controls/SliderLabel.h"
#include "controls/ThreadSafeButton.h"
#include "controls/ThreadSafeSlider.h"
#include "panel/PanelControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace hush::test
{
    /** A full set of controls as GenEditor names them (display names), bound to nothing, for tests that need
        arrays they can reorder or cut. */
    struct LooseControls
    {
        LooseControls()
        {
            /* The names are in alphabetical order. The label for sliders[i] is labels[i]. */
            const char* sliderNames[] = { "Bright", "Dark", "Flutter Speed Sync", "Flutter Speed Time", "Flutter",
                                          "Instability", "Intensity", "Noise", "Saturate", "Volume",
                                          "Warble Speed Sync", "Warble Speed Time", "Warble Width", "Warble", "Width" };

            for (auto* name : sliderNames)
            {
                auto* slider = sliders.add (std::make_unique<ZelkAudio::ThreadSafeSlider> (name));
                labels.add (std::make_unique<ZelkAudio::SliderLabel> (*slider, true, nullptr));
            }

            /* The buttons are named by display name, in alphabetical order. */
            for (auto* name : { "Flutter Time Mode", "Tone Control", "Warble Time Mode" })
                buttons.add (std::make_unique<ZelkAudio::ThreadSafeButton> (name));

            for (auto* name : { "Instability Type", "Tape Flutter Type" })
                comboBoxes.add (std::make_unique<juce::ComboBox> (name));

            /* Item ids start at 1, so id 0 stays free to mean that nothing is selected. */
            comboBoxes[0]->addItemList ({ "Slow", "Jitter" }, 1);
            comboBoxes[1]->addItemList ({ "Pristine", "Sway", "Wonky", "Loose" }, 1);
        }

        /* Each label refers to its slider, so the labels are cleared before any slider is
           destroyed. */
        ~LooseControls() { labels.clear(); }

        /* check passes the arrays in their current order and length, so any reordering or cutting
           done by a test is what PanelControls::check sees. */
        juce::Result check() const { return HushSwayMachineUI::PanelControls::check (sliders, buttons, comboBoxes, labels); }

        juce::OwnedArray<ZelkAudio::ThreadSafeSlider> sliders;
        juce::OwnedArray<ZelkAudio::ThreadSafeButton> buttons;
        juce::OwnedArray<juce::ComboBox> comboBoxes;
        juce::OwnedArray<ZelkAudio::SliderLabel> labels;
    };
}
