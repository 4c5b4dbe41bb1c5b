#pragma once

#include "controls/SliderLabel.h"
#include "controls/ThreadSafeButton.h"
#include "controls/ThreadSafeSlider.h"
#include "engine/bridge/GenWrapper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Turns the host parameters of a GenWrapper into controls bound to them (a slider with a value label per float, a
    combo box per choice, a toggle per switch) and lays them out as a plain scrolling list with a name column. The
    editor base shows the list when it has no panel of its own; a product panel takes the controls over from the
    four control arrays, which hold them in host parameter order. */
class GenEditor : public juce::Component,
                  public juce::ValueTree::Listener
{
public:
    /** Builds and binds every control and lays them out once. */
    explicit GenEditor (GenWrapper& genWrapper);
    ~GenEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    GenWrapper& genWrapper;

    /** One per float host parameter, in host order. */
    juce::OwnedArray<ZelkAudio::ThreadSafeSlider> sliders;
    /** One per switch host parameter, in host order. */
    juce::OwnedArray<ZelkAudio::ThreadSafeButton> buttons;
    /** One per choice host parameter, in host order. */
    juce::OwnedArray<juce::ComboBox> comboBoxes;
    /** Label i shows slider i. */
    juce::OwnedArray<ZelkAudio::SliderLabel> sliderLabels;

private:
    /** Holds the controls inside the viewport and writes their names in a column to their left. */
    class UiElementHolder : public juce::Component
    {
    public:
        explicit UiElementHolder (GenEditor& owner);

        void paint (juce::Graphics& g) override;
        void resized() override;

        GenEditor& owner;
        int nameColumnWidth = 200;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiElementHolder)
    };

    void initUiElementsForGenParameters();

    juce::ValueTree internals;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachments;
    std::unique_ptr<UiElementHolder> uiElementHolder;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenEditor)
};
