/*
 * Holds the per-channel sample rings that the oscilloscope display reads, filled by the audio
 * thread through pushSamples. An AbstractFifo indexes the rings and a parallel store of snapshots
 * of the host's transport state. The message thread takes bufferLock, while the audio thread only
 * tries it and drops a block rather than waiting. The rings are sized only while a display is
 * attached; attachDisplay and detachDisplay resize them. acceptingPushes is recomputed after each
 * change so pushes skip the lock when nothing is shown. As a component listener it follows the
 * attached display's size.
 */
#include "ChannelInfo.h"

#include "OscilloscopeDisplay.h"

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        // Far above any real sample rate; keeps a nonsense rate from asking for gigabytes.
        constexpr int largestRingSize = 1 << 22;
        // Tempo used by beatsPerSampleFor when the host gives none, or one that is not finite and
        // positive.
        constexpr double fallbackBpm = 120.0;

        void sizeRing (juce::Array<float>& ring, int size)
        {
            ring.resize (size);
            // Array grows by half again; two seconds of samples should cost what they hold and no more.
            ring.minimiseStorageOverheads();
        }
    }

    ChannelInfo::ChannelInfo (Processor& o) : owner (o) {}

    ChannelInfo::~ChannelInfo()
    {
        jassert (attachedDisplay == nullptr);   // the display detaches itself and always dies first
    }

    int ChannelInfo::ringSizeFor (double rate) noexcept
    {
        // Smallest power of two holding two seconds, up to the cap. For example, 48 kHz needs
        // 96,000 samples and gets 131,072. A zero, negative or NaN rate gives 1.
        int size = 1;

        while (2.0 * rate > (double) size && size < largestRingSize)
            size *= 2;

        return size;
    }

    size_t ChannelInfo::memoryUsage() const
    {
        // Locked because resizeBuffers can resize the rings and the store.
        const juce::ScopedLock sl (bufferLock);
        auto bytes = snapshots.memoryUsage() + (fifo != nullptr ? sizeof (juce::AbstractFifo) : 0);

        for (auto* channel : channels)
            bytes += (size_t) channel->samples.size() * sizeof (float);

        return bytes;
    }

    float ChannelInfo::beatsPerSampleFor (std::optional<double> bpm, float rate) noexcept
    {
        // Negated so that a NaN rate also yields 0.
        if (! (rate > 0.0f))
            return 0.0f;

        const auto tempo = bpm.has_value() && std::isfinite (*bpm) && *bpm > 0.0 ? *bpm : fallbackBpm;
        // For example, 120 bpm at 48,000 Hz gives 2 / 48,000, about 0.0000417 beats per sample.
        return (float) ((tempo / 60.0) / rate);
    }

    //==============================================================================
    int ChannelInfo::prepare (double rate, int newBlockSize)
    {
        const juce::ScopedLock sl (bufferLock);

        sampleRate.store (rate);
        sampleRateFloat = (float) rate;
        // At least 1024 samples or three blocks; a 512-sample block gives 1536.
        minimumFill.store (juce::jmax (1024, 3 * newBlockSize));
        rateChangePending = true;
        resizeBuffers();
        return channelCount;
    }

    void ChannelInfo::setChannelCounts (int groups, int perGroup)
    {
        const juce::ScopedLock sl (bufferLock);

        groupCount = groups;
        channelsPerGroup = perGroup;
        // A negative product gives no channels.
        channelCount = juce::jmax (0, groups * perGroup);

        while (channels.size() > channelCount)
            channels.removeLast();

        for (auto* channel : channels)
        {
            channel->resetColumn();
            drawBaseLine (*channel);
        }

        while (channels.size() < channelCount)
        {
            auto* channel = channels.add (new Channel (owner, *this, snapshots.size(), sampleRate.load()));
            channel->plotBounds = displayPlotArea();
            drawBaseLine (*channel);
        }
    }

    void ChannelInfo::resizeBuffers()
    {
        const juce::ScopedLock sl (bufferLock);

        // The store exists only while a display is attached: nothing else reads it, and at high sample rates it
        // would be most of what an instance holds.
        const auto size = attachedDisplay != nullptr ? ringSizeFor (sampleRate.load()) : 0;

        if (size > 0)
            fifo = std::make_unique<juce::AbstractFifo> (size);
        else
            fifo.reset();

        snapshots.reset (size);

        for (auto* channel : channels)
            sizeRing (channel->samples, size);

        // Bumped on every resize, including one to the same size.
        ++ringGeneration;
        updateAcceptingPushes();
    }

    void ChannelInfo::updateAcceptingPushes() noexcept
    {
        // Pushes are taken only with a display, a width of at least one and a store.
        acceptingPushes.store (attachedDisplay != nullptr && displayWidth >= 1 && fifo != nullptr);
    }

    void ChannelInfo::pushSamples (const float* const* channelData, int numChannels, int numSamples,
                                   juce::AudioPlayHead* playHead)
    {
        // While nobody watches, the block is dropped without touching the lock.
        if (! acceptingPushes.load())
        {
            skipPush (numSamples);
            return;
        }

        pushCount.fetch_add (1, std::memory_order_relaxed);
        lastPushLength.store (numSamples, std::memory_order_relaxed);

        // The audio thread never waits on the message thread. A missed lock drops the block and
        // any pending trigger.
        const juce::ScopedTryLock sl (bufferLock);

        if (! sl.isLocked())
        {
            pendingTriggerIndex.store (-1);
            return;
        }

        // Checked again under the lock, since acceptingPushes was read without it.
        if (attachedDisplay == nullptr || displayWidth < 1 || fifo == nullptr)
        {
            pendingTriggerIndex.store (-1);
            return;
        }

        // Samples beyond the free space are dropped; a negative numSamples writes nothing.
        const int count = juce::jmin (juce::jmax (0, numSamples), fifo->getFreeSpace());
        int start1, size1, start2, size2;
        // Two regions because the write may wrap. For example, ring size 8, write position 6 and
        // count 4 give 6/2 and 0/2.
        fifo->prepareToWrite (count, start1, size1, start2, size2);

        Snapshot snapshot;

        if (playHead != nullptr)
        {
            if (const auto position = playHead->getPosition())
            {
                snapshot.hasPosition = true;
                snapshot.isPlaying = position->getIsPlaying() || position->getIsRecording();
                const auto bpm = position->getBpm();
                snapshot.beatsPerSample = beatsPerSampleFor (bpm ? std::optional<double> (*bpm) : std::nullopt,
                                                             sampleRateFloat);
            }
        }

        // Only channels present in the block, the set count and the array are copied.
        for (int c = 0; c < juce::jmin (numChannels, channelCount, channels.size()); ++c)
        {
            auto* ring = channels.getUnchecked (c)->samples.getRawDataPointer();
            std::copy_n (channelData[c], size1, ring + start1);
            std::copy_n (channelData[c] + size1, size2, ring + start2);
        }

        snapshots.fill (start1, size1, snapshot);
        snapshots.fill (start2, size2, snapshot);

        // The trigger index is relative to the block. In the example above, trigger 3 lands at
        // start2 + 3 − 2 = 1.
        if (const auto trigger = pendingTriggerIndex.load(); juce::isPositiveAndBelow (trigger, count))
        {
            auto marked = snapshot;
            marked.isTrigger = true;
            snapshots.set (trigger < size1 ? start1 + trigger : start2 + trigger - size1, marked);
        }

        // Published only after the samples and snapshots are written.
        fifo->finishedWrite (size1 + size2);
        newDataPushed.store (true);
        pendingTriggerIndex.store (-1);
    }

    void ChannelInfo::skipPush (int numSamples) noexcept
    {
        // Only the audio thread counts, so no locked increment is needed.
        pushCount.store (pushCount.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        lastPushLength.store (numSamples, std::memory_order_relaxed);

        // Cleared here as a locked push would clear it, so a trigger never carries over to a later
        // block.
        if (pendingTriggerIndex.load (std::memory_order_relaxed) != -1)
            pendingTriggerIndex.store (-1);
    }

    //==============================================================================
    void ChannelInfo::attachDisplay (Display& display)
    {
        const juce::ScopedLock sl (bufferLock);

        attachedDisplay = &display;
        // Listening lets componentMovedOrResized follow this display's size.
        display.addComponentListener (this);
        resizeBuffers();

        // An unsized display gets its images on its first resize.
        if (! display.getLocalBounds().isEmpty())
            updateDisplayImages();
    }

    void ChannelInfo::detachDisplay (Display& display)
    {
        const juce::ScopedLock sl (bufferLock);

        display.removeComponentListener (this);

        // A host may open a second editor before it deletes the first; the older display must not unhook the newer.
        if (attachedDisplay != &display)
            return;

        // Cleared before resizeBuffers so that it computes size 0 and releases the store.
        attachedDisplay = nullptr;
        displayWidth = 0;
        updateDisplayImages();
        resizeBuffers();   // releases the store
    }

    void ChannelInfo::componentMovedOrResized (juce::Component& display, bool, bool wasResized)
    {
        if (! wasResized)
            return;

        const juce::ScopedLock sl (bufferLock);

        // Resizes of any display other than the attached one are ignored.
        if (&display != attachedDisplay)
            return;

        resizeBuffers();
        updateDisplayImages();
        // resizeBuffers already ran updateAcceptingPushes with the old width, so it runs again
        // once the width is stored.
        displayWidth = display.getWidth();
        updateAcceptingPushes();
    }

    juce::Rectangle<int> ChannelInfo::displayPlotArea() const
    {
        // Empty while no display is attached.
        return attachedDisplay != nullptr ? attachedDisplay->plotArea : juce::Rectangle<int>();
    }
}
