/*
 * Draws one scope channel into the render image one sample at a time. Each sample updates a
 * peak-following envelope and the running minimum and maximum of the current pixel column. When
 * the sweep moves on to a new column, the finished column is drawn, either as a line segment for
 * the waveform or as a filled bar for the level in decibels. beginPass must come before the draw
 * calls of a pass, because it sets the phase they advance. columnStartPhase and lastColumnX carry
 * over between passes, so a column can span two passes. A column that crosses the right edge is
 * drawn in two pieces.
 */
#include "ScopeChannel.h"

#include "Phasor.h"
#include "ScopeHelpers.h"

namespace ZelkAudio::Oscilloscope
{
    namespace
    {
        // Magnitudes from here on are taken for broken input, not signal: the level drops to nothing.
        constexpr float implausibleMagnitude = 999.0f;
        // Level used for a zero envelope, where log10 would give minus infinity.
        constexpr float silenceDecibels = -100.0f;
    }

    Channel::Channel (Processor& o, ChannelInfo& i, int ringSize, double sampleRate)
        : owner (o), info (&i)
    {
        // A negative ring size gives an empty ring.
        samples.resize (juce::jmax (0, ringSize));
        samples.minimiseStorageOverheads();
        resetEnvelope (sampleRate);
        resetColumn();
    }

    void Channel::resetEnvelope (double sampleRate)
    {
        // Without a positive sample rate, the envelope gets zero ramp steps, so it jumps straight
        // to each target.
        if (sampleRate > 0.0)
            envelope.reset (sampleRate, releaseSeconds);
        else
            envelope.reset (0);
    }

    void Channel::resetColumn() noexcept
    {
        minSample = restValue;
        maxSample = restValue;
    }

    void Channel::drawBaseLine (juce::Graphics& g) const
    {
        if (absWaveform.load())
            return;

        const auto area = plotBounds.toFloat();
        const auto y = Helpers::sampleToY (restValue, area.getY(), area.getHeight());
        g.setColour (getColour());
        g.drawLine (area.getX(), y, area.getRight(), y, lineThickness.load());
    }

    void Channel::beginPass (float startPhase) noexcept
    {
        // Both phases start equal, so the first sample of a pass joins the open column rather than
        // drawing one.
        drawPhase = startPhase;
        columnStartPhase = startPhase;
    }

    void Channel::drawSamples (juce::Graphics& g, const float* data, int numSamples, SweepStep step)
    {
        g.setColour (getColour());

        // Non-finite samples are dropped before drawSample, so they neither feed the envelope nor
        // advance drawPhase.
        for (int i = 0; i < numSamples; ++i)
            if (std::isfinite (data[i]))
                drawSample (g, data[i], step);
    }

    void Channel::drawRestValues (juce::Graphics& g, int count, SweepStep step)
    {
        g.setColour (getColour());

        for (int i = 0; i < count; ++i)
            drawSample (g, restValue, step);
    }

    void Channel::drawSample (juce::Graphics& g, float sample, SweepStep step)
    {
        const auto magnitude = std::abs (sample);

        // A louder sample sets the envelope at once, and a quieter one becomes the target it falls
        // to over releaseSeconds. A louder magnitude of 999 or more sets the level to 0 instead.
        if (magnitude > envelope.getCurrentValue())
            envelope.setCurrentAndTargetValue (magnitude < implausibleMagnitude ? magnitude : 0.0f);
        else
            envelope.setTargetValue (magnitude);

        const auto left = (float) plotBounds.getX();
        const auto width = (float) plotBounds.getWidth();
        auto xPrevious = (int) std::floor (columnStartPhase * width + left);
        const auto xNow = (int) std::floor (drawPhase * width + left);
        // Each drawn sample, rest values included, advances the ramp by one step, so the fall time
        // is counted in drawn samples.
        const auto level = envelope.getNextValue();

        // The sample joins the column's range before the check, so a column drawn below includes
        // it.
        minSample = juce::jmin (minSample, sample);
        maxSample = juce::jmax (maxSample, sample);
        minLevel = juce::jmin (minLevel, level);
        maxLevel = juce::jmax (maxLevel, level);

        // A step back of one or two columns is rounding jitter, not a wrap of the sweep.
        const bool sameColumn = xNow <= xPrevious && xPrevious - xNow < 3;

        if (! sameColumn)
        {
            // Close a small gap to the last segment so the trace stays one line.
            if (const auto gap = xPrevious - lastColumnX; gap >= 1 && gap <= 9)
                xPrevious = lastColumnX;

            lastColumnX = xNow;
            drawColumn (g, xPrevious, xNow);

            // The new column starts from this sample. Its range and lastSample are what drawColumn
            // compares to choose the segment's direction.
            minSample = maxSample = lastSample = sample;
            minLevel = maxLevel = level;
            columnStartPhase = drawPhase;
        }

        // With holdAtEnd the phase stops at 1, so later samples all fall in the right-edge column.
        drawPhase = Phasor<float>::wrapOrHold (drawPhase + step.increment, step.holdAtEnd);
    }

    void Channel::drawColumn (juce::Graphics& g, int x0, int x1) const
    {
        const auto area = plotBounds.toFloat();
        const auto left = area.getX(), top = area.getY(), width = area.getWidth(), height = area.getHeight();
        // An x1 that is not right of x0 is taken as a sweep that wrapped past the right edge.
        const auto wrapped = x1 <= x0;

        if (! absWaveform.load())
        {
            // A column whose minimum reaches -999 is treated as broken input and not drawn.
            if (minSample <= -implausibleMagnitude)
                return;

            const auto yMin = Helpers::sampleToY (minSample, top, height);
            const auto yMax = Helpers::sampleToY (maxSample, top, height);
            // The segment runs from min to max when the column's maximum is above the sample it
            // began with, otherwise from max to min.
            const bool rising = lastSample < maxSample;
            const auto start = rising ? yMin : yMax;
            const auto end = rising ? yMax : yMin;
            const auto thickness = lineThickness.load();

            if (! wrapped)
            {
                g.drawLine ((float) x0, start, (float) x1, end, thickness);
            }
            else
            {
                // The segment is split at the right edge, with y interpolated by x0's distance to
                // it. For example, with left 0, width 400 and x0 at 300, the edge lies a quarter
                // of the way from start to end.
                const auto yEdge = start + (end - start) * (1.0f - ((float) x0 - left) / width);
                g.drawLine ((float) x0, start, left + width, yEdge, thickness);
                g.drawLine (left, yEdge, (float) x1, end, thickness);
            }

            return;
        }

        // Example: a peak level of 1 is 0 dB; over the range -100 to 12, the bar fills 100 / 112
        // of the height, about 89 %.
        auto decibels = maxLevel > 0.0f ? 20.0f * std::log10 (maxLevel) : silenceDecibels;
        decibels = juce::jlimit (minDecibels, maxDecibels, juce::jmax (silenceDecibels, decibels));
        const auto norm = juce::jlimit (0.0f, 1.0f, (decibels - minDecibels) / (maxDecibels - minDecibels));
        const auto barTop = top + (1.0f - norm) * height;
        const auto bottom = top + height;

        // Bars run from the column's level down to the bottom of the plot, and a wrapped column
        // fills both of its edge pieces.
        if (! wrapped)
        {
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom ((float) x0, barTop, (float) x1, bottom));
        }
        else
        {
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom ((float) x0, barTop, left + width, bottom));
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, barTop, (float) x1, bottom));
        }
    }
}
