#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZelkAudioProcessor;

namespace ZelkPresetMenu
{
    /** The preset manager and the preset bar component: where presets live, which preset is current, whether the
        sound changed since it was loaded, and loading a preset file through the processor's state. */
    class Presets : public juce::Component,
                    public juce::AudioProcessorValueTreeState::Listener,
                    public juce::ValueTree::Listener
    {
    public:
        Presets (ZelkAudioProcessor& processor, const juce::String& initialPresetPath);
        ~Presets() override;

        /** Starts tracking changes of every host parameter, once the parameter state has its tree. */
        void connectAPVTSListener (juce::AudioProcessorValueTreeState& parameters);

        /** Loads a preset file through the processor's state; direct does it now on this thread, otherwise the work
            is posted to the message thread. */
        void loadCurrentStateFromPreset (juce::File file, bool direct);

        void parameterChanged (const juce::String& parameterID, float newValue) override;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        juce::File presetsFolder;
        juce::File currentPresetFile;
        bool currentPresetModified = false;
        juce::String presetExtension;
        juce::String initialPresetPath;
        bool initialPresetPending = true;

    private:
        void loadNow (const juce::File& file);

        ZelkAudioProcessor& processor;
        juce::ValueTree internalsTree;
        juce::AudioProcessorValueTreeState* connectedParameters = nullptr;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Presets)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Presets)
    };
}
