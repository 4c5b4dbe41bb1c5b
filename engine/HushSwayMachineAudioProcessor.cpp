#include "HushSwayMachineAudioProcessor.h"

#include "engine/gen/GenWrapper.h"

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
    auto& scope = oscilloscopeProcessor;

    forEachPreparedChunk (buffer, [&] (juce::AudioBuffer<float>& piece)
    {
        // Never more than the capture buffer holds, whatever the host sends.
        lastBlockLength = juce::jmin (piece.getNumSamples(), scope.captureBuffer.getNumSamples());

        if (scope.captureSlots.size() == 2)
        {
            scope.captureArmed = true;
            scope.captureChannelCount = 2;
            scope.captureLength = lastBlockLength;
        }

        ZelkAudioProcessor::processBlock (piece, midi);

        if (scope.captureArmed)
        {
            const float* channels[2] = { scope.captureBuffer.getReadPointer (0), scope.captureBuffer.getReadPointer (1) };
            scope.channelInfo.pushSamples (channels, scope.captureChannelCount, scope.captureLength, blockPlayHead());
            scope.captureArmed = false;
        }
    });
}

void HushSwayMachineAudioProcessor::genOutputCallback (int outputIndex, juce::AudioBuffer<float>& output)
{
    auto& scope = oscilloscopeProcessor;

    if (outputIndex < 2 || ! scope.captureArmed)
        return;

    const int slot = outputIndex - 2;

    if (slot >= scope.captureSlots.size() || slot >= scope.captureBuffer.getNumChannels())
        return;

    const int length = juce::jmin (lastBlockLength, output.getNumSamples(), scope.captureBuffer.getNumSamples());

    if (length > 0 && output.getNumChannels() > 0)
        scope.captureBuffer.copyFrom (slot, 0, output, 0, 0, length);
}

juce::AudioProcessorEditor* HushSwayMachineAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool HushSwayMachineAudioProcessor::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const
{
    return isSupportedLayout (layouts);
}
