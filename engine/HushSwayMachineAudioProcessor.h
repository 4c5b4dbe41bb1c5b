#pragma once

#include "engine/ZelkAudioProcessor.h"
#include "scope/OscilloscopeProcessor.h"

/** The product processor: the maker's base with the kernel of this product, plus the capture of the two warble
    modulation signals for the oscilloscope. */
class HushSwayMachineAudioProcessor : public ZelkAudioProcessor
{
public:
    HushSwayMachineAudioProcessor();
    ~HushSwayMachineAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ZelkAudioProcessor::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const override;

    void genOutputCallback (int outputIndex, juce::AudioBuffer<float>& output) override;

    /** The scope's capture side; the editor builds its display on it. */
    ZelkAudio::Oscilloscope::Processor oscilloscopeProcessor;

private:
    int lastBlockLength = 0;
    // True when no subclass has replaced this class's hooks, which look at nothing but the watched modulation.
    bool ownHooks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushSwayMachineAudioProcessor)
};
