#include "HushSwayMachineAudioProcessorEditor.h"

#include "BinaryData.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "presets/ZelkPresets.h"
#include "resources/EmbeddedArt.h"

HushSwayMachineAudioProcessorEditor::HushSwayMachineAudioProcessorEditor (HushSwayMachineAudioProcessor& processor)
    : ZelkAudioProcessorEditor (processor, this),
      productProcessor (processor),
      mainPanel (processor.oscilloscopeProcessor,
                 genEditor->sliders,
                 genEditor->buttons,
                 genEditor->comboBoxes,
                 genEditor->sliderLabels),
      presetBar (processor.presets.get())
{
    addAndMakeVisible (mainPanel);

    mainPanel.onLogoClick = [this] { showWindowSizePage(); };

    // The control Tab reaches is ringed in the orange of the panel's lit lamps.
    getKeyboardFocus().setMarkColour (juce::Colour (0xffc8603c));

    if (presetBar != nullptr)
    {
        // After the panel, so it lies on top of it.
        addAndMakeVisible (*presetBar);
        presetBar->backgroundAlpha = 0.9f;
        presetBar->repaint();

        // The bar stays with the processor, so it outlives the logo that reports through it.
        mainPanel.productLogo.onFailure = [bar = presetBar] (const juce::String& title, const juce::String& message)
        {
            bar->showFailure (title, message);
        };
    }

    // The base sized the editor while it was being built, before this class could lay anything out; the window
    // handler gives the remembered size a moment later.
    resized();
}

HushSwayMachineAudioProcessorEditor::~HushSwayMachineAudioProcessorEditor()
{
    setConstrainer (nullptr);

    // The bar stays with the processor for the next editor; taking it out here lets it close its browser while
    // this editor is still whole.
    if (presetBar != nullptr && presetBar->getParentComponent() == this)
        removeChildComponent (presetBar);
}

void HushSwayMachineAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

HushSwayMachineAudioProcessorEditor::PresetBarPlacement
HushSwayMachineAudioProcessorEditor::placePresetBar (int width, int height) noexcept
{
    // Single-precision products, truncated toward zero.
    const int band = juce::jmin (height, (int) ((float) height * 0.093f));
    const int barWidth = (int) ((float) width * 0.45f);
    const int barHeight = (int) ((float) band * 0.68f);

    return { band, { width / 2 - barWidth / 2, band / 2 - barHeight / 2, barWidth, barHeight } };
}

void HushSwayMachineAudioProcessorEditor::resized()
{
    ZelkAudioProcessorEditor::resized();

    mainPanel.setBounds (0, 0, getWidth(), getHeight());

    if (presetBar != nullptr)
    {
        const auto placement = placePresetBar (getWidth(), getHeight());
        presetBar->browserTop = placement.bandHeight;
        presetBar->setBounds (placement.bounds);
    }
}

std::pair<int, int> HushSwayMachineAudioProcessorEditor::getBaseSize()
{
    const auto background = EmbeddedArt::image (BinaryData::BG_png, BinaryData::BG_pngSize);

    if (! background.isValid() || background.getHeight() <= 0)
        return { 786, 320 };

    return { (int) ((float) background.getWidth() / (float) background.getHeight() * 320.0f), 320 };
}
