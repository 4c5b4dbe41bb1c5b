#pragma once

#include "editor/PluginWindowHandler.h"
#include "editor/WindowSizeLooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ZelkAudio
{

/** The panel in which the user chooses how the editor window opens: "Dynamic" (at the size it last had) or
    "Fixed" (at a chosen percentage of the base size, picked or typed in the size box). It changes the window
    handler's files and resizes the editor through it, and must sit inside the editor to work. */
class WindowSizeManager : public juce::Component,
                          private juce::Button::Listener,
                          private juce::ComboBox::Listener,
                          private juce::Timer
{
public:
    using RadioButtonLAF = WindowSizeRadioButtonLAF;

    explicit WindowSizeManager (PluginWindowHandler& handler);
    ~WindowSizeManager() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Finds the editor and shows the mode and size the handler's files give; retries until the panel is inside
        an editor. */
    void init();
    /** Normalises the size box's text, keeps the percentage within the handler's smallest and largest scale (those
        of the editor's resize corner), resizes the editor to it and stores it as the fixed size. */
    void applySizeFromComboBox();
    /** The mode switch: pass one of the two toggles. */
    void buttonClicked (juce::Button* button) override;

    /** True once init has found the editor. */
    bool isInitialised() const noexcept { return initialised; }

    /** The nearest editor above the panel, or null. */
    juce::AudioProcessorEditor* findEditor() const;
    /** The editor's width as a whole percentage of the base width; 100 without editor or handler. */
    int getCurrentPercentage() const;

    juce::ToggleButton dynamicToggle { "Dynamic" }, fixedToggle { "Fixed" };
    juce::ComboBox sizeBox;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;
    void setSizeText (int percent);

    juce::WeakReference<PluginWindowHandler> handler;
    std::unique_ptr<WindowSizeTooltips> tooltips;
    juce::Line<float> topLine;
    RadioButtonLAF radioLookAndFeel;
    WindowSizeComboBoxLAF comboLookAndFeel;
    std::unique_ptr<ComboBoxDisabledOverlay> disabledOverlay;
    bool initialised = false;
    const int maxInitRetries = 5;
    int initRetries = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowSizeManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSizeManager)
};

} // namespace ZelkAudio
