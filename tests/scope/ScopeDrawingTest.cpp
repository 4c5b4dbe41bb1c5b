// How one channel draws its columns: waveform direction, level bars, input that is not a number, hidden channels.

#include "ScopeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace scope_test;

namespace
{
    // One channel drawing straight onto an image: it is built from its own processor's channel
    // info with 0 and a rate of 48000, its plot bounds fill the image, and it draws in opaque
    // white with 2-pixel lines.
    struct ChannelCanvas
    {
        explicit ChannelCanvas (int width = 100, int height = 100)
            : channel (processor, processor.channelInfo, 0, 48000.0),
              image (juce::Image::ARGB, width, height, true)
        {
            channel.plotBounds = { 0, 0, width, height };
            channel.colour = 0xffffffff;
            channel.lineThickness = 2.0f;
        }

        /** Closes a column that began at the left edge by drawing one sample halfway across. */
        void closeColumnAtHalfway (float sample)
        {
            // beginPass with 0.5 ends the pass halfway across, so with columnStartPhase 0 the
            // column covers x 0 to 50 of the 100-pixel canvas.
            channel.beginPass (0.5f);
            channel.columnStartPhase = 0.0f;
            juce::Graphics g (image);
            channel.drawSamples (g, &sample, 1, {});
        }

        /** The middle of the inked pixels of a pixel column, or -1 when it has none. */
        float inkedMiddleAt (int x) const
        {
            // Only pixels above half alpha count, so faint anti-aliased edges do not pull the
            // average; rows 19, 20 and 21 inked give 60 / 3 = 20.
            float sum = 0.0f;
            int count = 0;

            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    sum += (float) y, ++count;

            return count > 0 ? sum / (float) count : -1.0f;
        }

        Processor processor;
        Channel channel;
        juce::Image image;
    };
}

TEST (ScopeDrawing, ColumnRunsFromWhereTheLastEndedTowardsTheNewExtreme)
{
    // The column spans -0.2 (y 60) to 0.6 (y 20); where it starts depends on where the last one ended.
    const struct { float lastSample; float yAtStart, yAtEnd; } cases[] = { { -0.5f, 60.0f, 20.0f },    // rising
                                                                            { 0.9f, 20.0f, 60.0f } };  // falling
    // Samples map to y = 100 × (0.5 - 0.5 × value), so -0.2 is y 60 and 0.6 is y 20; from -0.5,
    // below the range, the column is drawn upward from 60 to 20, and from 0.9, above it, downward
    // from 20 to 60.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lastSample);
        ChannelCanvas canvas;
        canvas.channel.lastSample = c.lastSample;
        canvas.channel.minSample = -0.2f;
        canvas.channel.maxSample = 0.6f;
        // minSample and maxSample preset the column's extremes; the 0.0 sample lies between them,
        // so the column spans -0.2 to 0.6.
        canvas.closeColumnAtHalfway (0.0f);

        // x 1 is the column's start and x 49 its end; x 60 lies past the halfway end and must stay
        // blank.
        EXPECT_NEAR (canvas.inkedMiddleAt (1), c.yAtStart, 2.0f);
        EXPECT_NEAR (canvas.inkedMiddleAt (49), c.yAtEnd, 2.0f);
        EXPECT_EQ (canvas.inkedMiddleAt (60), -1.0f);
        EXPECT_EQ (canvas.channel.lastColumnX, 50);
    }
}

TEST (ScopeDrawing, LevelBarsSpanMinus100To12Decibels)
{
    // A height of 112 puts 1 dB on one pixel: full scale (0 dB) tops out 12 pixels down.
    const struct { float level; int top; } cases[] = { { 1.0f, 12 }, { 0.00001f, 112 } };

    // 0.00001 is 20 × log10 = -100 dB, which lands on y 112, the bottom, leaving no bar at all.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        ChannelCanvas canvas (100, 112);
        canvas.channel.absWaveform = true;
        canvas.closeColumnAtHalfway (c.level);

        // Nothing above the bar's top, and every pixel of the 50 columns up to halfway inked from
        // the top to the bottom: 50 × 100 = 5000 for 0 dB, 0 for -100 dB.
        EXPECT_EQ (countInkedPixels (canvas.image, { 0, 0, 100, c.top }), 0);
        EXPECT_EQ (countInkedPixels (canvas.image, { 0, c.top, 50, 112 - c.top }), 50 * (112 - c.top));
    }
}

TEST (ScopeDrawing, SamplesThatAreNotFiniteAreSkippedWithoutMovingTheSweep)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    // Run once with waveforms and once with bars, since both drawing paths must skip bad values.
    for (const bool bars : { false, true })
    {
        SCOPED_TRACE (bars);
        std::vector<float> clean, dirty;

        for (int i = 0; i < 300; ++i)
        {
            const auto v = std::sin ((float) i * 0.05f);
            clean.push_back (v);
            dirty.push_back (v);

            // After i = 3, 10, 17, ... one bad value is inserted, cycling by i % 3: i = 3 gives
            // NaN, 10 gives +inf, 17 gives -inf.
            if (i % 7 == 3)
                dirty.push_back (i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf));
        }

        auto draw = [bars] (const std::vector<float>& samples)
        {
            // A fresh canvas per run keeps the clean and dirty drawings independent of each other.
            auto canvas = std::make_unique<ChannelCanvas>();
            canvas->channel.absWaveform = bars;
            canvas->channel.beginPass (0.0f);
            juce::Graphics g (canvas->image);
            canvas->channel.drawSamples (g, samples.data(), (int) samples.size(), { 1.0f / 400.0f, false });
            return canvas;
        };

        const auto expected = draw (clean);
        const auto actual = draw (dirty);

        // Identical images, column position and envelope show the bad samples were dropped as if
        // absent; a finite maxSample shows none reached the column extremes.
        EXPECT_TRUE (sameImages (expected->image, actual->image));
        EXPECT_EQ (actual->channel.lastColumnX, expected->channel.lastColumnX);
        EXPECT_EQ (actual->channel.envelope.getCurrentValue(), expected->channel.envelope.getCurrentValue());
        EXPECT_TRUE (std::isfinite (actual->channel.maxSample));
    }
}

TEST (ScopeDrawing, ChannelWithoutColourKeepsItsStateAndDrawsNothing)
{
    ScopeRig rig;
    auto& store = rig.store();
    auto& hidden = *store.channels[1];
    // Alpha 0 hides channel 1 while its colour bits stay set.
    hidden.colour = 0x00ffffff;

    std::vector<float> left (512), right (512, 0.8f);
    for (int i = 0; i < 512; ++i)
        left[(size_t) i] = 0.3f * std::sin ((float) i * 0.02f);

    auto transport = FixedPlayHead::withTempo (120.0, false);
    const float* channels[] = { left.data(), right.data() };
    // Eight blocks of 512 give 4096 samples per channel to draw from.
    for (int i = 0; i < 8; ++i)
        store.pushSamples (channels, 2, 512, &transport);

    rig.passAt (1000.0);
    rig.passAt (1033.4);
    rig.passAt (1066.8);

    EXPECT_GT (store.channels[0]->lastColumnX, 0);
    // The hidden channel's column position, start phase and envelope stay at 0: it is not advanced
    // while it draws nothing.
    EXPECT_EQ (hidden.lastColumnX, 0);
    EXPECT_EQ (hidden.columnStartPhase, 0.0f);
    EXPECT_EQ (hidden.envelope.getCurrentValue(), 0.0f);

    // Where the hidden 0.8 trace would be: 272 × (0.5 - 0.4) = 27.2, rounded to 27, checking rows
    // 24 to 30; the visible 0.3 sine stays below y 95, so any ink here would be channel 1's.
    const auto y = juce::roundToInt (272.0f * (0.5f - 0.5f * 0.8f));
    EXPECT_EQ (countInkedPixels (store.renderImage, { 0, y - 3, 456, 7 }), 0);
}

TEST (ScopeDrawing, WrappingFromTheLastColumnClearsOnlyAheadOfTheCursor)
{
    ScopeRig rig;
    auto& store = rig.store();
    auto transport = FixedPlayHead::withTempo (120.0, false);

    // The cursor sits in the last column; this pass carries it 802 samples on, round to column 8.
    store.phase = 0.999f;
    store.renderImage.clear ({ 200, 10, 4, 4 }, juce::Colours::white);   // older picture, behind the cursor
    store.renderImage.clear ({ 3, 10, 4, 4 }, juce::Colours::white);     // just ahead of it

    // A constant 0.5 is drawn at y 272 × 0.25 = 68, clear of rows 10 to 13, so the marks change
    // only by clearing, not by being drawn over.
    rig.pushConstant (0.5f, 2000, &transport);
    rig.passAt (1000.0);
    rig.passAt (1016.7);
    // Column 8 of 456 is phase 8 / 456 ≈ 0.0175, so a phase below 0.02 confirms the cursor
    // wrapped.
    ASSERT_LT (store.phase, 0.02f);

    EXPECT_EQ (countInkedPixels (store.renderImage, { 200, 10, 4, 4 }), 16) << "the rest of the picture stays";
    // The mark at x 3 lies in the columns the cursor swept after wrapping, so it is cleared.
    EXPECT_EQ (countInkedPixels (store.renderImage, { 3, 10, 4, 4 }), 0);
}
