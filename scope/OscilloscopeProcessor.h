#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace ZelkAudio::Oscilloscope
{
    class Processor;

    /** The store the audio thread pushes the captured modulation signals into, and the scope display draws from.
        The audio thread only ever try-locks it. */
    class ChannelInfo
    {
    public:
        explicit ChannelInfo (Processor& owner);

        /** Sets the channel count to groupCount x channelsPerGroup. */
        void setChannelCounts (int groupCount, int channelsPerGroup);
        /** Resizes the rings for the current sample rate and empties them. Takes bufferLock. */
        void resizeBuffers();
        /** Hands one block over; skipped when the lock is busy. Audio thread. */
        void pushSamples (const float* const* channelData, int numChannels, int numSamples, juce::AudioPlayHead* playHead);

        Processor& owner;
        std::atomic<double> sampleRate { 0.0 };
        std::atomic<int> minimumFill { 1024 };
        juce::CriticalSection bufferLock;
        int groupCount = 0, channelsPerGroup = 0, channelCount = 0;

        /** Pushes that reached the store, and the length of the last one. */
        std::atomic<int> pushCount { 0 };
        std::atomic<int> lastPushLength { 0 };
    };

    /** The scope's capture side, owned by the product processor for its whole life. */
    class Processor : public juce::AudioProcessorListener
    {
    public:
        Processor();
        ~Processor() override;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        /** Prepares the store and the capture buffer for a sample rate and block size. */
        void prepare (double sampleRate, int samplesPerBlock);

        juce::AudioBuffer<float> captureBuffer;
        juce::Array<float*> captureSlots;
        int captureChannelCount = 0;
        int captureLength = 0;
        bool captureArmed = false;
        ChannelInfo channelInfo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
    };
}
