#pragma once

// GenEditor's real controls, bound to a real processor's parameters, for the panel's views to be built over.

#include "editor/GenEditor.h"
#include "controls/EmbeddedFonts.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "tests/controls/MouseEvents.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ParameterAccess.h"

namespace hush::test
{
    struct GenControls
    {
        HushSwayMachineAudioProcessor processor;
        std::unique_ptr<GenEditor> editor;

        GenControls()
        {
            processor.prepareToPlay (44100.0, 512);
            editor = std::make_unique<GenEditor> (processor.getGenWrapper());
        }

        juce::OwnedArray<ZelkAudio::ThreadSafeSlider>& sliders() { return editor->sliders; }
        juce::OwnedArray<ZelkAudio::ThreadSafeButton>& buttons() { return editor->buttons; }
        juce::OwnedArray<juce::ComboBox>& comboBoxes() { return editor->comboBoxes; }
        juce::OwnedArray<ZelkAudio::SliderLabel>& labels() { return editor->sliderLabels; }

        /** Host automation: the parameter moves, and its attachment moves the control at once. */
        void automate (const juce::String& id, float value) { set (processor, id, value); }
    };

    /** What a mouse click on a toggle does: flip the state, then run the click handlers, synchronously. */
    inline void clickToggle (juce::Button& button)
    {
        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
    }

    /** The pointer entering (true) or leaving (false) a maker's control, which then runs its hover callbacks. */
    template <typename Control>
    void hover (Control& control, bool isOver)
    {
        if (isOver)
            control.mouseEnter (mouseEvent (control, { 1.0f, 1.0f }));
        else
            control.mouseExit (mouseEvent (control, { 1.0f, 1.0f }));
    }

    /** A combo box like GenEditor's flutter-type box, without a parameter behind it. */
    inline void addFlutterTypes (juce::ComboBox& box)
    {
        box.addItemList ({ "Pristine", "Sway", "Wonky", "Loose" }, 1);
    }
} // namespace hush::test
