#pragma once

#include "PassTiming.h"
#include "ScopeChannel.h"
#include "Snapshot.h"
#include "SnapshotRing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <optional>

namespace ZelkAudio::Oscilloscope
{
    class Processor;
    class Display;

    /** The scope store: ring buffers of the captured channels with one transport snapshot per sample, filled by the
        audio thread, and the sweeping trace picture that the display's refresh draws from them.
        The audio thread only ever try-locks bufferLock and skips its block when the lock is busy. A trace-building
        pass copies what it consumes out of the rings under the same lock and draws without it, so a host that
        prepares again from another thread while the editor is open never pulls the rings from under a drawing.
        Lock order: bufferLock before imageLock; only the message thread takes imageLock. */
    class ChannelInfo : public juce::ComponentListener
    {
    public:
        using Channel = Oscilloscope::Channel;
        using Snapshot = Oscilloscope::Snapshot;

        explicit ChannelInfo (Processor& owner);
        ~ChannelInfo() override;

        //==============================================================================
        // Capture

        /** Takes a new sample rate and the block size (which sets minimumFill), and empties the rings sized for
            that rate. Runs on the thread that prepares the processor, which may be the audio thread; waits for
            bufferLock. Returns the channel count, read under the same lock, since the display may change it. */
        int prepare (double sampleRate, int blockSize);
        /** Sets the channel count to groupCount x channelsPerGroup; new channels start with zero-filled rings. */
        void setChannelCounts (int groupCount, int channelsPerGroup);
        /** Sizes the rings for the current sample rate (the smallest power of two not below twice the rate) and
            empties them; without an attached display it releases them instead. */
        void resizeBuffers();
        /** Stores one block with a snapshot of the play head's position. Audio thread: it only try-locks, and
            stores nothing while no display with a width is attached. */
        void pushSamples (const float* const* channelData, int numChannels, int numSamples, juce::AudioPlayHead* playHead);
        /** What a push does while nobody watches: it counts as an attempt and stores nothing. Audio thread. */
        void skipPush (int numSamples) noexcept;
        /** True while pushes can store: a display with a width is attached. Any thread; a hint that the next push
            confirms under the lock. */
        bool isWatched() const noexcept { return acceptingPushes.load (std::memory_order_relaxed); }

        /** Ring size for a sample rate; 1 while the rate is 0. */
        static int ringSizeFor (double sampleRate) noexcept;
        /** Bytes held by the rings and their snapshots. */
        size_t memoryUsage() const;

        //==============================================================================
        // Display attachment (message thread)

        void attachDisplay (Display& display);
        void detachDisplay (Display& display);
        void componentMovedOrResized (juce::Component& display, bool wasMoved, bool wasResized) override;

        //==============================================================================
        // Trace building (message thread)

        /** One pass: consumes as many samples as real time has passed since the previous pass and draws them. */
        void process (PassTiming& timing);
        /** The same pass with the monotonic time in milliseconds given by the caller. */
        void process (PassTiming& timing, double nowMs);
        /** Makes a new render image of the attached display's plot size (or drops it when detached) and restarts
            the picture. */
        void updateDisplayImages();
        /** Clears the whole picture and draws every channel's base line. */
        void clearTraces();
        /** Clears an area of the render image; an empty area clears the whole plot. */
        void clearArea (juce::Rectangle<int> area);
        void drawBaseLine (Channel& channel);
        /** Counts the changes of the render image (drawing, clearing, a new image), so the display repaints only
            when there is something new to show. Read under imageLock. */
        juce::uint32 getPictureChanges() const noexcept { return pictureChanges; }

        //==============================================================================
        Processor& owner;
        /** The display that draws this store; guarded by bufferLock. */
        Display* attachedDisplay = nullptr;
        std::atomic<double> sampleRate { 0.0 };
        /** Samples that must be waiting before a pass draws while the audio thread keeps delivering. */
        std::atomic<int> minimumFill { 1024 };
        /** Read and write positions of the rings; replaced by every resize. */
        std::unique_ptr<juce::AbstractFifo> fifo;
        std::atomic<bool> newDataPushed { false };
        /** Guards the rings, the fifo, the channel list and the counts. */
        juce::CriticalSection bufferLock;
        /** Index within the next push of the sample to mark as a trigger; every push attempt clears it to -1. */
        std::atomic<int> pendingTriggerIndex { 0 };
        SnapshotRing snapshots;
        juce::OwnedArray<Channel> channels;
        int groupCount = 0, channelsPerGroup = 0, channelCount = 0;
        /** Width of the attached display; pushes are skipped while it is below 1. */
        int displayWidth = 0;
        /** Guards the render image against the display's painting. */
        juce::CriticalSection imageLock;

        /** Push attempts, and the length handed to the last of them (whether or not it was stored). */
        std::atomic<int> pushCount { 0 };
        std::atomic<int> lastPushLength { 0 };

        // Trace building state: message thread only, unless noted.
        /** The sample rate as the trace building uses it; written under bufferLock. */
        float sampleRateFloat = 0.0f;
        float beatsPerSample = 0.0f;
        /** Sweep advance per sample as a fraction of the plot width. */
        float phaseIncrement = 0.0f;
        /** Cursor position: 0 at the left edge, 1 at the right. */
        float phase = 0.0f;
        bool resetPending = false;
        bool wasPlaying = false;
        /** 0: the sweep wraps at the right edge; 1: it stops there. */
        std::atomic<int> sweepMode { 0 };
        /** 0 "Free", 1 "Trigger", 2 "Static". */
        std::atomic<int> displayMode { 0 };
        /** The last transport state taken from a snapshot. */
        Snapshot currentPosition;
        juce::Image renderImage;
        /** 1 - phase after the last pass; the display scrolls the picture by it in "Free". */
        float sweepRemainder = 0.0f;
        int lastSweepStartX = 0, lastSweepEndX = 0;

    private:
        struct PassPlan;

        bool planPass (PassTiming& timing, double nowMs, PassPlan& plan);
        void followTransport();
        int findLatestTrigger (int start1, int size1, int start2, int size2) const noexcept;
        void drawPass (const PassPlan& plan);
        int copyOut (int maxSamples, int expectedGeneration);
        juce::Rectangle<int> displayPlotArea() const;

        /** The sweep speed for a host tempo at a sample rate; a tempo the host does not give (or gives as nonsense)
            counts as 120 bpm, the tempo the kernel falls back to, so the scope moves with the warble. */
        static float beatsPerSampleFor (std::optional<double> bpm, float sampleRate) noexcept;

        void updateAcceptingPushes() noexcept;

        // True while a display with a width is attached and the rings exist; written under bufferLock, read by
        // the audio thread before it tries the lock.
        std::atomic<bool> acceptingPushes { false };

        // Bumped whenever the rings are replaced, so a pass drawing in several runs notices; under bufferLock.
        int ringGeneration = 0;
        // Set by prepare, which may run on another thread: the next pass resets the envelopes and forgets the
        // tempo taken at the old rate before it draws, since drawing state belongs to the message thread.
        bool rateChangePending = false;
        // Samples a pass has copied out of the rings, drawn after bufferLock is released.
        juce::AudioBuffer<float> passSamples;
        // Bumped under imageLock by everything that changes the render image.
        juce::uint32 pictureChanges = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelInfo)
    };
}
