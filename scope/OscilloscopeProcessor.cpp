#include "OscilloscopeProcessor.h"

namespace ZelkAudio::Oscilloscope
{
    ChannelInfo::ChannelInfo (Processor& o) : owner (o) {}

    void ChannelInfo::setChannelCounts (int groups, int perGroup)
    {
        const juce::ScopedLock lock (bufferLock);
        groupCount = groups;
        channelsPerGroup = perGroup;
        channelCount = groups * perGroup;
    }

    void ChannelInfo::resizeBuffers()
    {
        const juce::ScopedLock lock (bufferLock);
        pushCount = 0;
        lastPushLength = 0;
    }

    void ChannelInfo::pushSamples (const float* const*, int, int numSamples, juce::AudioPlayHead*)
    {
        const juce::ScopedTryLock lock (bufferLock);

        if (! lock.isLocked())
            return;

        ++pushCount;
        lastPushLength = numSamples;
    }

    //==============================================================================
    Processor::Processor() : channelInfo (*this)
    {
        channelInfo.setChannelCounts (2, 1);
    }

    Processor::~Processor() = default;

    void Processor::prepare (double sampleRate, int samplesPerBlock)
    {
        channelInfo.sampleRate = sampleRate;
        channelInfo.minimumFill = juce::jmax (1024, 3 * samplesPerBlock);
        channelInfo.resizeBuffers();

        captureSlots.clearQuick();
        for (int i = 0; i < channelInfo.channelCount; ++i)
            captureSlots.add (nullptr);

        if (captureBuffer.getNumChannels() != channelInfo.channelCount || captureBuffer.getNumSamples() != samplesPerBlock)
            captureBuffer.setSize (channelInfo.channelCount, samplesPerBlock);

        captureBuffer.clear();
    }
}
