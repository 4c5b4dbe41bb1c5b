#pragma once

#include "ChannelInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ZelkAudio::Oscilloscope
{
    /** The scope's capture side, owned by the product processor for its whole life so that capture goes on while the
        editor is closed. Per block the product processor arms the capture, copies the kernel's two warble
        modulation outputs into captureBuffer and pushes them into channelInfo. */
    class Processor : public juce::AudioProcessorListener
    {
    public:
        /** Runs the scope's self-tests (once per process) and sets up two channels. */
        Processor();
        ~Processor() override;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        /** Prepares the store and the capture buffer for a sample rate and block size. May run on the audio thread
            when a host prepares again from its callback; then it waits for the store's lock like anyone else. */
        void prepare (double sampleRate, int samplesPerBlock);

        /** Arms the capture for a block when prepared for the product's two channels. Returns how many samples of
            the block will be captured: never more than captureBuffer holds. Audio thread. */
        int beginCapture (int numSamples) noexcept;
        /** Copies a kernel output into its capture channel while armed; outputs 0 and 1 (the audio) are ignored.
            Audio thread. */
        void captureOutput (int outputIndex, const juce::AudioBuffer<float>& output, int numSamples) noexcept;
        /** True while the current block is armed and watched: only then are the modulation outputs copied. */
        bool capturesThisBlock() const noexcept { return captureArmed && captureWatched; }
        /** Hands the armed block to the store with the play head's position and disarms. Audio thread. */
        void pushCapture (juce::AudioPlayHead* playHead) noexcept;

        /** The current block's copies of the modulation outputs, one channel per scope channel. */
        juce::AudioBuffer<float> captureBuffer;
        /** One entry per scope channel after a prepare; the capture arms only with exactly two. */
        juce::Array<float*> captureSlots;
        int captureChannelCount = 0;
        int captureLength = 0;
        bool captureArmed = false;
        /** Whether a display watched when the current block was armed; the modulation is copied only then. */
        bool captureWatched = false;
        ChannelInfo channelInfo;

        /** The first kernel output the scope shows ("lfo_warble1"); the next one is "lfo_warble2". */
        static constexpr int firstCapturedOutput = 2;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
    };
}
