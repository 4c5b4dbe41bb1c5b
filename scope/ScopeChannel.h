#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace ZelkAudio::Oscilloscope
{
    class Processor;
    class ChannelInfo;

    /** One channel of the scope store: its sample ring, which the audio thread fills, and the state with which the
        trace building draws it column by column into the store's render image (a waveform or level bars).
        The main panel sets colour and line thickness; everything else belongs to the store. */
    class Channel
    {
    public:
        /** How far one sample moves the sweep, and whether the sweep holds at its right edge ("Trigger") or wraps. */
        struct SweepStep
        {
            float increment = 0.0f;
            bool holdAtEnd = false;
        };

        Channel (Processor& owner, ChannelInfo& info, int ringSize, double sampleRate);

        /** Sets the envelope's fall time for a sample rate and drops any fall in progress. */
        void resetEnvelope (double sampleRate);
        /** Starts the current pixel column afresh at the rest value. */
        void resetColumn() noexcept;

        /** Draws the line at the rest value across the plot, unless the channel draws level bars. */
        void drawBaseLine (juce::Graphics& g) const;

        /** Begins drawing a pass whose sweep starts at the given phase. */
        void beginPass (float startPhase) noexcept;
        /** Draws samples in order; values that are not finite are skipped and do not move the sweep. */
        void drawSamples (juce::Graphics& g, const float* data, int numSamples, SweepStep step);
        /** Draws the rest value for positions at which no sample arrived, so the sweep keeps real-time speed. */
        void drawRestValues (juce::Graphics& g, int count, SweepStep step);

        juce::Colour getColour() const noexcept { return juce::Colour (colour.load (std::memory_order_relaxed)); }
        /** False for a channel whose colour is fully transparent: it is not drawn. */
        bool isVisible() const noexcept { return getColour().getAlpha() != 0; }

        //==============================================================================
        /** Sweep phase at which the current pixel column began. */
        float columnStartPhase = 0.0f;
        Processor& owner;
        ChannelInfo* info;
        /** Level follower of the sample magnitude: rises at once, falls over releaseSeconds. */
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> envelope;
        float releaseSeconds = 0.005f;
        /** The sample ring, parallel to the store's other rings; written by the audio thread under the store's lock. */
        juce::Array<float> samples;
        /** Where the channel draws in the render image. */
        juce::Rectangle<int> plotBounds;
        float minSample = 0.0f, maxSample = 0.0f, lastSample = 0.0f;
        float minLevel = 0.0f, maxLevel = 0.0f;
        /** Pixel column at which the last drawn segment ended. */
        int lastColumnX = 0;
        /** Trace colour as ARGB; the main panel stores it from the message thread. */
        std::atomic<juce::uint32> colour { 0 };
        float minDecibels = -100.0f;
        float maxDecibels = 12.0f;
        std::atomic<float> lineThickness { 1.0f };
        /** Drawn where no sample arrived, and the height of the base line. */
        float restValue = 0.0f;
        /** Draw level bars on a decibel scale instead of the waveform. */
        std::atomic<bool> absWaveform { false };

    private:
        void drawSample (juce::Graphics& g, float sample, SweepStep step);
        void drawColumn (juce::Graphics& g, int x0, int x1) const;

        // The sweep position of the next sample while a pass draws, carried from one copied run to the next.
        float drawPhase = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Channel)
    };
}
