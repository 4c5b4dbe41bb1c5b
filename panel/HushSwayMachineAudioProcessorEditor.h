#pragma once

#include "editor/ZelkAudioProcessorEditor.h"
#include "panel/HushSwayMachineUI.h"

class HushSwayMachineAudioProcessor;
namespace ZelkPresetMenu { class Presets; }

/** The product's editor window: the maker's editor base with the main panel over the whole window and the
    processor's preset bar centred in a band along the top. The bar belongs to the processor; each editor only
    shows it while it exists, so a reopened editor shows the same bar with its state. A click on the maker logo
    shows the window-size page. Message thread. */
class HushSwayMachineAudioProcessorEditor : public ZelkAudioProcessorEditor
{
public:
    explicit HushSwayMachineAudioProcessorEditor (HushSwayMachineAudioProcessor& processor);
    ~HushSwayMachineAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** 786 x 320: the background picture's aspect at a height of 320. */
    std::pair<int, int> getBaseSize() override;

    /** Where the preset bar goes in an editor of the given size, and the height of the top band (where the preset
        browser starts). */
    struct PresetBarPlacement
    {
        int bandHeight = 0;
        juce::Rectangle<int> bounds;
    };
    static PresetBarPlacement placePresetBar (int width, int height) noexcept;

    HushSwayMachineAudioProcessor& productProcessor;
    HushSwayMachineUI::UI mainPanel;
    /** The processor's; never deleted here. */
    ZelkPresetMenu::Presets* presetBar = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushSwayMachineAudioProcessorEditor)
};
