#include "OscilloscopeProcessor.h"

#include "OscilloscopeTestRunner.h"

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        constexpr int productChannelCount = 2;
    }

    Processor::Processor() : channelInfo (*this)
    {
        OscilloscopeTestRunner::runOncePerProcess();
        channelInfo.setChannelCounts (productChannelCount, 1);
    }

    Processor::~Processor() = default;

    void Processor::prepare (double sampleRate, int samplesPerBlock)
    {
        samplesPerBlock = juce::jmax (0, samplesPerBlock);
        channelInfo.prepare (sampleRate, samplesPerBlock);

        captureSlots.clearQuick();
        captureSlots.insertMultiple (0, nullptr, channelInfo.channelCount);

        if (captureBuffer.getNumChannels() != channelInfo.channelCount || captureBuffer.getNumSamples() != samplesPerBlock)
            captureBuffer.setSize (channelInfo.channelCount, samplesPerBlock);

        captureBuffer.clear();
    }

    int Processor::beginCapture (int numSamples) noexcept
    {
        const auto length = juce::jlimit (0, captureBuffer.getNumSamples(), numSamples);

        if (captureSlots.size() == productChannelCount)
        {
            captureArmed = true;
            captureChannelCount = productChannelCount;
            captureLength = length;
        }

        return length;
    }

    void Processor::captureOutput (int outputIndex, const juce::AudioBuffer<float>& output, int numSamples) noexcept
    {
        if (outputIndex < firstCapturedOutput || ! captureArmed)
            return;

        const int slot = outputIndex - firstCapturedOutput;

        if (slot >= captureSlots.size() || slot >= captureBuffer.getNumChannels() || output.getNumChannels() < 1)
            return;

        const auto length = juce::jmin (numSamples, output.getNumSamples(), captureBuffer.getNumSamples());

        if (length > 0)
            captureBuffer.copyFrom (slot, 0, output, 0, 0, length);
    }

    void Processor::pushCapture (juce::AudioPlayHead* playHead) noexcept
    {
        if (! captureArmed)
            return;

        captureBuffer.setNotClear();
        channelInfo.pushSamples (captureBuffer.getArrayOfReadPointers(),
                                 juce::jmin (captureChannelCount, captureBuffer.getNumChannels()),
                                 captureLength, playHead);
        captureArmed = false;
    }
}
