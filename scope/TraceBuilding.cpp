// The trace-building half of the scope store: what a screen refresh does with the samples that arrived.

#include "ChannelInfo.h"

#include "OscilloscopeDisplay.h"
#include "Phasor.h"
#include "TimeWindow.h"

#include <cstring>

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        // Samples copied out of the rings per lock hold: a normal pass fits in one, and a pass after a stall
        // still never keeps the audio thread's try-lock failing for long.
        constexpr int copyRunLength = 4096;
        // Caps the samples due in one pass before the cast to int, so a very long gap between
        // passes cannot overflow; the cap is half of int's maximum.
        constexpr double largestDue = (double) (std::numeric_limits<int>::max() / 2);
    }

    /** What a pass decided under bufferLock, carried out after the lock is released. */
    struct ChannelInfo::PassPlan
    {
        // Wipes the whole plot and redraws every baseline before anything else is drawn.
        bool clearTraces = false;
        bool draw = false;
        // Taken from resetPending; when set, each channel's columnStartPhase goes back to 0 before
        // drawing.
        bool restart = false;
        float startPhase = 0.0f;
        // Up to two bands of columns to clear ahead of the cursor; the second band is used only
        // when the cursor wrapped past the right edge.
        juce::Rectangle<int> aheadOfCursor[2];
        int samplesToDraw = 0;
        // Positions the cursor covers beyond the samples actually read, equal to due minus
        // available; drawRestValues draws these after the last copied run.
        int restPositions = 0;
        // The ringGeneration value at planning time; copyOut reads nothing if a re-preparation has
        // changed it since.
        int generation = 0;
        Channel::SweepStep step;
    };

    // Uses the high-resolution millisecond counter as the clock for the pass.
    void ChannelInfo::process (PassTiming& timing)
    {
        process (timing, juce::Time::getMillisecondCounterHiRes());
    }

    // Planning runs under bufferLock and drawing runs after the lock is released. copyOut takes
    // bufferLock again only briefly for each run it copies.
    void ChannelInfo::process (PassTiming& timing, double nowMs)
    {
        PassPlan plan;
        bool work = false;

        {
            const juce::ScopedLock sl (bufferLock);
            work = planPass (timing, nowMs, plan);
        }

        if (work)
            drawPass (plan);
    }

    // Returns true only when drawPass has something to do. The fifo read of the samples to draw is
    // left open here, and copyOut consumes those samples later.
    bool ChannelInfo::planPass (PassTiming& timing, double nowMs, PassPlan& plan)
    {
        const auto rate = sampleRate.load();

        // The negated test also rejects a NaN rate, and no pass runs until a positive rate is set.
        if (! (rate > 0.0))
            return false;

        // Consumed once: the envelopes are rebuilt for the new rate, and the stale transport
        // position is forgotten.
        if (std::exchange (rateChangePending, false))
        {
            for (auto* channel : channels)
                channel->resetEnvelope (rate);

            currentPosition = {};
        }

        double delta = timing.deltaMs;

        // A lastMs of 0 marks the first pass. That pass keeps the stored deltaMs as the assumed
        // interval, because there is no earlier time to measure from.
        if (timing.lastMs != 0.0)
        {
            delta = nowMs - timing.lastMs;
            timing.deltaMs = delta;
        }

        timing.lastMs = nowMs;

        // A clock that has not moved, or one that went backwards, gives no pass; so does a missing
        // display.
        if (! (delta > 0.0) || attachedDisplay == nullptr)
            return false;

        // For example, 48000 Hz and a 16.7 ms gap give ceil(801.6) = 802 samples due.
        const auto due = (int) juce::jmin (std::ceil (rate * delta / 1000.0), largestDue);
        // -1 stands for no fifo.
        const auto waiting = fifo != nullptr ? fifo->getNumReady() : -1;

        // While the audio thread is still delivering, wait until enough has piled up to draw smoothly.
        if (waiting < minimumFill.load() && newDataPushed.load())
            return false;

        // Cleared here, so if the audio thread pushes nothing more, the next pass draws whatever
        // is waiting, even below minimumFill.
        newDataPushed.store (false);

        if (fifo == nullptr)
            return false;

        // Fallen behind by more than half the ring: catch up with the present.
        if (waiting > fifo->getTotalSize() / 2)
            fifo->finishedRead (juce::jlimit (0, waiting, waiting - due));

        // Never more than due, so a pass reads at most one interval's worth of samples.
        const auto available = juce::jmin (fifo->getNumReady(), due);

        bool hasImage = false;
        {
            const juce::ScopedLock il (imageLock);
            hasImage = renderImage.isValid();
        }

        // Without an image, the samples are consumed unread and the phase stays where it was.
        if (! hasImage)
        {
            fifo->finishedRead (available);
            sweepRemainder = 1.0f - phase;
            return false;
        }

        int start1, size1, start2, size2;
        fifo->prepareToRead (available, start1, size1, start2, size2);

        // Uses the snapshot of the oldest sample to be read. Only one that carries a host position
        // replaces currentPosition, so a block without one keeps the last known tempo.
        if (available > 0)
            if (const auto first = snapshots.get (start1); first.hasPosition)
                currentPosition = first;

        followTransport();
        // Cursor advance per sample. At 120 bpm and 48000 Hz, beatsPerSample is 1/24000; a 1/4
        // note window lasts 1 beat, so one sweep takes 24000 samples, or half a second.
        phaseIncrement = beatsPerSample / TimeWindow::atIndex (attachedDisplay->timeWindowIndex.load()).beatsPerSweep();

        // A non-finite increment would poison phase permanently, so the cursor stops instead.
        if (! std::isfinite (phaseIncrement))
            phaseIncrement = 0.0f;

        plan.clearTraces = resetPending;

        // The cursor advances by the whole time due, even when fewer samples arrived; the
        // shortfall becomes restPositions.
        int count = due, dropped = 0;

        // In display mode 1, the samples before the newest trigger are dropped and the sweep
        // restarts at the trigger. resetPending carries the restart into plan.restart below.
        if (displayMode.load() == 1)
        {
            if (const auto mark = findLatestTrigger (start1, size1, start2, size2); mark >= 0)
            {
                plan.clearTraces = true;
                dropped = mark;
                count -= mark;
                resetPending = true;
                phase = 0.0f;
            }
        }

        // Where the cursor goes, and which columns ahead of it to clear.
        const bool holdAtEnd = sweepMode.load() == 1;
        const auto oldPhase = phase;
        // Sweep mode 1 asks wrapOrHold to hold the phase at the end rather than wrap it.
        phase = Phasor<float>::wrapOrHold ((float) count * phaseIncrement + phase, holdAtEnd);
        plan.restart = std::exchange (resetPending, false);

        const auto area = displayPlotArea();
        const auto left = area.getX(), right = area.getRight(), width = area.getWidth();
        // Phases map to pixel columns with ceil. For example, phase 0.25 on a 400-wide plot
        // starting at 0 gives column 100.
        const auto xOld = (int) std::ceil (oldPhase * (float) width + (float) left);
        const auto xNew = (int) std::ceil (phase * (float) width + (float) left);

        // Columns are cleared only when both edges differ from the previous pass's edges.
        if (xOld != lastSweepStartX && xNew != lastSweepEndX)
        {
            auto columns = [&] (int from, int to) { return juce::Rectangle<int>::leftTopRightBottom (from, area.getY(), to, area.getBottom()); };

            if (xNew > xOld)
            {
                plan.aheadOfCursor[0] = columns (xOld, xNew);
            }
            else if (xNew < xOld)
            {
                // Wrapped: clears from the old column to the right edge, and from the left edge to
                // the new column. jmin keeps the first band inside the plot.
                plan.aheadOfCursor[0] = columns (juce::jmin (right, xOld), right);
                plan.aheadOfCursor[1] = columns (left, xNew);
            }
        }

        lastSweepStartX = xOld;
        lastSweepEndX = xNew;
        sweepRemainder = 1.0f - phase;

        // The cursor did not reach a new column, so everything read is consumed and nothing is
        // drawn. The return value still lets a pending wipe happen.
        if (xNew == xOld)
        {
            fifo->finishedRead (available);
            return plan.clearTraces;
        }

        // Only the samples before the trigger are consumed now; copyOut consumes the rest as it
        // draws them.
        fifo->finishedRead (dropped);
        plan.draw = true;
        plan.startPhase = oldPhase;
        plan.samplesToDraw = available - dropped;
        plan.restPositions = count - plan.samplesToDraw;
        plan.generation = ringGeneration;
        plan.step = { phaseIncrement, holdAtEnd };
        return true;
    }

    void ChannelInfo::followTransport()
    {
        if (! currentPosition.hasPosition)
        {
            beatsPerSample = beatsPerSampleFor (std::nullopt, sampleRateFloat);
            return;
        }

        if (currentPosition.isPlaying)
        {
            if (! wasPlaying && sweepMode.load() == 0)
            {
                resetPending = true;
                phase = 0.0f;
            }

            wasPlaying = true;
        }
        else
        {
            wasPlaying = false;
        }

        beatsPerSample = currentPosition.beatsPerSample;
    }

    // Scans from the newest sample back to the oldest across the fifo's two segments. The offset
    // counts from the oldest sample. For example, with size1 3 and size2 2, offset 4 reads
    // position start2 + 1. Returns -1 when no position is marked.
    int ChannelInfo::findLatestTrigger (int start1, int size1, int start2, int size2) const noexcept
    {
        for (int offset = size1 + size2; --offset >= 0;)
            if (snapshots.isTrigger (offset < size1 ? start1 + offset : start2 + offset - size1))
                return offset;

        return -1;
    }

    int ChannelInfo::copyOut (int maxSamples, int expectedGeneration)
    {
        const juce::ScopedLock sl (bufferLock);

        // A re-preparation replaced the rings while this pass was drawing: what it planned to read is gone.
        if (ringGeneration != expectedGeneration || fifo == nullptr)
            return 0;

        int start1, size1, start2, size2;
        // A single call copies no more than passSamples holds, so a long pass is copied in several
        // runs.
        fifo->prepareToRead (juce::jmin (maxSamples, passSamples.getNumSamples()), start1, size1, start2, size2);

        // Channels beyond the buffer's channel count are skipped, but their samples are still
        // consumed below.
        for (int c = 0; c < juce::jmin (channels.size(), passSamples.getNumChannels()); ++c)
        {
            const auto* ring = channels.getUnchecked (c)->samples.getRawDataPointer();
            auto* destination = passSamples.getWritePointer (c);
            std::copy_n (ring + start1, size1, destination);
            std::copy_n (ring + start2, size2, destination + size1);
        }

        fifo->finishedRead (size1 + size2);
        return size1 + size2;
    }

    void ChannelInfo::drawPass (const PassPlan& plan)
    {
        if (plan.clearTraces)
            clearTraces();

        if (! plan.draw)
            return;

        {
            const juce::ScopedLock il (imageLock);

            for (auto area : plan.aheadOfCursor)
                if (! area.isEmpty())   // an empty area would mean the whole plot to clearArea
                    clearArea (area);

            for (auto* channel : channels)
            {
                // After a restart, every channel starts its column from phase 0.
                if (plan.restart)
                    channel->columnStartPhase = 0.0f;

                if (channel->isVisible())
                    channel->beginPass (plan.startPhase);
            }
        }

        // Grows the copy buffer to one run for every channel, with at least one channel.
        if (passSamples.getNumChannels() < channels.size() || passSamples.getNumSamples() < copyRunLength)
            passSamples.setSize (juce::jmax (1, channels.size()), copyRunLength);

        auto remaining = plan.samplesToDraw;

        // The loop body runs at least once, so rest values are still drawn when no samples are
        // due.
        do
        {
            int copied = 0;

            if (remaining > 0)
            {
                copied = copyOut (remaining, plan.generation);

                // Nothing was copied because the rings were replaced or the fifo ran dry, so the
                // rest of the pass is abandoned.
                if (copied <= 0)
                    return;

                remaining -= copied;
            }

            // imageLock is held for one run at a time and released between runs.
            const juce::ScopedLock il (imageLock);

            // updateDisplayImages may have dropped the image between runs.
            if (! renderImage.isValid())
                return;

            juce::Graphics g (renderImage);
            ++pictureChanges;

            for (int c = 0; c < channels.size(); ++c)
            {
                auto& channel = *channels.getUnchecked (c);

                if (! channel.isVisible())
                    continue;

                if (copied > 0 && c < passSamples.getNumChannels())
                    channel.drawSamples (g, passSamples.getReadPointer (c), copied, plan.step);

                // Rest values are drawn once, after the final run, so they follow the last real
                // sample.
                if (remaining == 0 && plan.restPositions > 0)
                    channel.drawRestValues (g, plan.restPositions, plan.step);
            }
        }
        while (remaining > 0);
    }

    //==============================================================================
    void ChannelInfo::updateDisplayImages()
    {
        const juce::ScopedLock il (imageLock);

        // With no display the image becomes invalid, and later passes consume samples without
        // drawing.
        if (attachedDisplay == nullptr)
        {
            renderImage = {};
        }
        else
        {
            const auto area = displayPlotArea();

            // An empty plot area keeps the previous image.
            if (area.isEmpty())
                return;

            // The new image is cleared and sized to the plot area, and then gets fresh baselines.
            renderImage = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        }

        ++pictureChanges;

        clearTraces();
    }

    void ChannelInfo::clearTraces()
    {
        const juce::ScopedLock il (imageLock);

        // An empty area stands for the whole plot.
        clearArea ({});

        for (auto* channel : channels)
        {
            channel->resetColumn();
            drawBaseLine (*channel);
        }
    }

    void ChannelInfo::clearArea (juce::Rectangle<int> area)
    {
        const juce::ScopedLock il (imageLock);

        if (! renderImage.isValid())
            return;

        if (area.isEmpty())
        {
            if (attachedDisplay == nullptr)
                return;

            area = displayPlotArea();
        }

        // Zeroed in place: clearing through a graphics context costs a renderer per call, at every pass.
        area = area.getIntersection (renderImage.getBounds());

        if (area.isEmpty())
            return;

        // Each row is zeroed to transparent black, and the row width in bytes is the area width
        // times the pixel stride.
        const juce::Image::BitmapData pixels (renderImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                              juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < area.getHeight(); ++row)
            std::memset (pixels.getLinePointer (row), 0, (size_t) (area.getWidth() * pixels.pixelStride));

        ++pictureChanges;
    }

    void ChannelInfo::drawBaseLine (Channel& channel)
    {
        const juce::ScopedLock il (imageLock);

        if (! renderImage.isValid())
            return;

        juce::Graphics g (renderImage);
        channel.drawBaseLine (g);
        ++pictureChanges;
    }
}
