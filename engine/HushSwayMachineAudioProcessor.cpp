#include "HushSwayMachineAudioProcessor.h"

#include "engine/bridge/GenWrapper.h"
#include "panel/HushSwayMachineAudioProcessorEditor.h"

#include <typeinfo>

HushSwayMachineAudioProcessor::HushSwayMachineAudioProcessor()
    : ZelkAudioProcessor (false, nullptr, juce::String())
{
    // The scope shows the warble even through silence, so the kernel never sleeps.
    getGenWrapper().setSleepOnSilence (false);
}

HushSwayMachineAudioProcessor::~HushSwayMachineAudioProcessor() = default;

void HushSwayMachineAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    {
        const juce::ScopedLock lock (getCallbackLock());

        // Known only once construction is over; a subclass (a test's recorder, say) may want every copy.
        ownHooks = typeid (*this) == typeid (HushSwayMachineAudioProcessor);
        inputHookWanted = ! ownHooks;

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

        // This class's own output hook takes the modulation while a display watches and never the audio.
        constexpr auto modulation = 1u << ZelkAudio::Oscilloscope::Processor::firstCapturedOutput
                                  | 1u << (ZelkAudio::Oscilloscope::Processor::firstCapturedOutput + 1);
        getGenWrapper().setOutputCallbacksWanted (! ownHooks ? GenWrapper::allOutputs
                                                         : oscilloscopeProcessor.capturesThisBlock() ? modulation : 0u);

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
