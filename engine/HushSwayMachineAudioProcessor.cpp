#include "HushSwayMachineAudioProcessor.h"

#include "engine/gen/GenWrapper.h"
#include "panel/HushSwayMachineAudioProcessorEditor.h"

HushSwayMachineAudioProcessor::HushSwayMachineAudioProcessor()
    : ZelkAudioProcessor (false, nullptr, juce::String())
{
    // The scope shows the warble even through silence, so the kernel never sleeps.
    genWrapper->sleepOnSilence.store (false);
}

HushSwayMachineAudioProcessor::~HushSwayMachineAudioProcessor() = default;

void HushSwayMachineAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        oscilloscopeProcessor.prepare (sampleRate, samplesPerBlock);
    }

    ZelkAudioProcessor::prepareToPlay (sampleRate, samplesPerBlock);
}

void HushSwayMachineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    forEachPreparedChunk (buffer, [&] (juce::AudioBuffer<float>& piece)
    {
        // Never more than the capture buffer holds, whatever the host sends.
        lastBlockLength = oscilloscopeProcessor.beginCapture (piece.getNumSamples());
        ZelkAudioProcessor::processBlock (piece, midi);
        oscilloscopeProcessor.pushCapture (blockPlayHead());
    });
}

void HushSwayMachineAudioProcessor::genOutputCallback (int outputIndex, juce::AudioBuffer<float>& output)
{
    oscilloscopeProcessor.captureOutput (outputIndex, output, lastBlockLength);
}

juce::AudioProcessorEditor* HushSwayMachineAudioProcessor::createEditor()
{
    return new HushSwayMachineAudioProcessorEditor (*this);
}

bool HushSwayMachineAudioProcessor::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const
{
    return isSupportedLayout (layouts);
}
