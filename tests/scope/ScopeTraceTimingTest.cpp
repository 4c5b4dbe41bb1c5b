// How far a refresh moves the sweep: samples due by real time, the fill threshold, catching up, the tempo it follows.

#include "ScopeTestSupport.h"

#include <gtest/gtest.h>

using namespace scope_test;

namespace
{
    // 120 bpm is 2 beats a second, so 1/24000 beat per sample at 48 kHz; spread over a half note's
    // 2 beats, each sample moves the sweep 1/48000 of the width.
    constexpr float incrementAt120 = (float) (120.0 / 60.0 / 48000.0) / 2.0f;   // half-note window at 48 kHz
}

TEST (ScopeTraceTiming, WorkedNumbersAt120BpmAnd48kHz)
{
    ScopeRig rig;
    auto& store = rig.store();
    auto transport = FixedPlayHead::withTempo (120.0, false);
    ASSERT_EQ (rig.display->timeWindowIndex.load(), 1) << "the display starts on the 1/2 note window";

    // The blocks carry the tempo from the play head, so the tempo the pass follows comes with the
    // samples rather than from the rig.
    rig.pushConstant (0.25f, 5000, &transport);

    rig.passAt (1000.0);
    EXPECT_EQ (rig.waiting(), 5000) << "the first pass only notes the time";

    rig.passAt (1016.7);
    // 16.7 ms × 48 samples per ms is 801.6; the test expects 802 to be taken from the queue.
    EXPECT_EQ (rig.waiting(), 5000 - 802) << "16.7 ms at 48 kHz makes 802 samples due";
    EXPECT_FLOAT_EQ (store.beatsPerSample, 1.0f / 24000.0f);
    EXPECT_FLOAT_EQ (store.phaseIncrement, 1.0f / 48000.0f);
    EXPECT_FLOAT_EQ (store.phase, 802.0f * store.phaseIncrement);
    EXPECT_FLOAT_EQ (store.sweepRemainder, 1.0f - store.phase);
    // A phase of 802/48000 ≈ 0.0167 of a 456-pixel width is about 7.6 columns, so ink is looked
    // for in the first 8.
    EXPECT_GT (countInkedPixels (store.renderImage, { 0, 0, 8, 272 }), 0) << "the first columns were drawn";
}

TEST (ScopeTraceTiming, FillThresholdHoldsBackOnlyWhileTheAudioKeepsDelivering)
{
    ScopeRig rig;   // 512-sample blocks: 1536 must wait
    auto& store = rig.store();
    auto transport = FixedPlayHead::withTempo (120.0, false);
    // 1536 is three of the rig's 512-sample blocks.
    ASSERT_EQ (store.minimumFill.load(), 1536);

    rig.pushConstant (0.25f, 1500, &transport);
    rig.passAt (1000.0);
    rig.passAt (1016.7);
    EXPECT_EQ (rig.waiting(), 1500);
    // Exact zero: a held-back pass neither consumes samples nor moves the sweep.
    EXPECT_EQ (store.phase, 0.0f);

    store.newDataPushed = false;   // the audio has stopped
    // Only the 40 ms since the previous pass count. The 802 samples held back at 1016.7 are not
    // added on, as the expected phase of 1920 increments shows.
    rig.passAt (1056.7);           // 40 ms: 1920 due, 1500 there
    EXPECT_EQ (rig.waiting(), 0);
    EXPECT_FLOAT_EQ (store.phase, 1920.0f * incrementAt120) << "positions without samples still move the sweep";
}

TEST (ScopeTraceTiming, FallingBehindByHalfTheRingDrawsOnlyTheNewestSamples)
{
    ScopeRig rig;
    auto& store = rig.store();
    auto transport = FixedPlayHead::withTempo (120.0, false);

    // 400-sample blocks leave the last 800 samples, the −0.9 ones, exactly two blocks at the
    // newest end of the queue.
    rig.pushConstant (0.9f, 69200, &transport, 400);
    rig.pushConstant (-0.9f, 800, &transport, 400);
    ASSERT_EQ (rig.waiting(), 70000);

    rig.passAt (1000.0);
    rig.passAt (1016.66);   // 800 due
    EXPECT_EQ (rig.waiting(), 0) << "69200 discarded, 800 drawn";
    EXPECT_FLOAT_EQ (store.phase, 800.0f * incrementAt120);

    const auto& image = store.renderImage;
    // round(272 × 0.05) = 14 and round(272 × 0.95) = 258; each band checked is 7 rows centred on
    // one of these.
    const auto yHigh = juce::roundToInt (272.0f * (0.5f - 0.5f * 0.9f));
    const auto yLow = juce::roundToInt (272.0f * (0.5f + 0.5f * 0.9f));
    EXPECT_EQ (countInkedPixels (image, { 0, yHigh - 3, 456, 7 }), 0) << "the discarded +0.9 never shows";
    EXPECT_GT (countInkedPixels (image, { 0, yLow - 3, 456, 7 }), 0);
}

TEST (ScopeTraceTiming, AnAdvanceSmallerThanAColumnConsumesButDrawsNothing)
{
    ScopeRig rig;
    auto& store = rig.store();
    // At 1 bpm a sample is 1/2880000 beat, so it moves a 2-beat window 1/5760000. 800 samples then
    // move 456 columns by about 0.063.
    auto slow = FixedPlayHead::withTempo (1.0, false);   // 800 samples move the cursor 0.06 columns

    rig.pushConstant (0.5f, 4000, &slow);
    rig.passAt (1000.0);
    rig.passAt (1016.66);
    ASSERT_GT (store.phase, 0.0f);

    const auto before = store.renderImage.createCopy();
    rig.passAt (1033.32);

    // Both later passes took 800 samples each, yet the second drew nothing because its cursor
    // stayed inside one column.
    EXPECT_EQ (rig.waiting(), 4000 - 1600);
    EXPECT_TRUE (sameImages (before, store.renderImage));
}

TEST (ScopeTraceTiming, WithoutAHostTempoTheSweepRunsAt120BpmLikeTheKernel)
{
    struct Case { const char* what; std::optional<FixedPlayHead> head; float expected; };
    auto bare = FixedPlayHead();
    auto none = FixedPlayHead();
    none.hasPosition = false;
    auto tempoOnly = FixedPlayHead();
    tempoOnly.position.setBpm (90.0);

    // 1/24000 is the 120 bpm rate; a bare tempo of 90 bpm gives 1/32000.
    const Case cases[] = { { "no play head", std::nullopt, 1.0f / 24000.0f },
                           { "play head without a position", none, 1.0f / 24000.0f },
                           { "position without tempo or time signature", bare, 1.0f / 24000.0f },
                           { "tempo without a time signature", tempoOnly, (float) (90.0 / 60.0 / 48000.0) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopeRig rig;
        // Copied so that the play head can be passed as a non-const pointer; an empty optional
        // stands for no play head at all.
        auto head = c.head;
        rig.pushConstant (0.5f, 2000, head ? &*head : nullptr);
        rig.passAt (1000.0);
        rig.passAt (1016.7);

        EXPECT_FLOAT_EQ (rig.store().beatsPerSample, c.expected);
        EXPECT_GT (rig.store().phase, 0.0f);
    }
}

TEST (ScopeTraceTiming, TransportStartRestartsTheSweepExceptInTrigger)
{
    // Mode 1 is the trigger mode, and it is run last.
    for (const int mode : { 0, 2, 1 })
    {
        SCOPED_TRACE (mode);
        ScopeRig rig;
        auto& store = rig.store();
        rig.display->modeBox.setSelectedItemIndex (mode, juce::sendNotificationSync);
        ASSERT_EQ (store.displayMode.load(), mode);

        auto stopped = FixedPlayHead::withTempo (120.0, false);
        auto playing = FixedPlayHead::withTempo (120.0, true);

        // Each 16.7 ms pass takes 802 samples, so the two passes at 1016.7 and 1033.4 use up the
        // stopped samples exactly.
        rig.pushConstant (0.5f, 1604, &stopped);   // two passes' worth of a stopped transport
        rig.pushConstant (0.5f, 3000, &playing);
        rig.passAt (1000.0);
        rig.passAt (1016.7);
        rig.passAt (1033.4);
        const auto phaseBefore = store.phase;
        ASSERT_FLOAT_EQ (phaseBefore, 1604.0f * incrementAt120);

        rig.passAt (1050.1);   // its first sample is the first one played

        if (mode == 1)
            EXPECT_GT (store.phase, phaseBefore);
        else
            EXPECT_FLOAT_EQ (store.phase, 802.0f * incrementAt120) << "restarted at the left edge";
    }
}

TEST (ScopeTraceTiming, TriggerRestartsAtTheMarkedSampleAndHoldsAtTheRightEdge)
{
    ScopeRig rig;
    auto& store = rig.store();
    rig.display->modeBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    // Choosing item 1 in the mode box sets the sweep mode the capture side reads.
    ASSERT_EQ (store.sweepMode.load(), 1);

    auto transport = FixedPlayHead::withTempo (120.0, false);
    rig.pushConstant (0.5f, 2000, &transport);
    rig.passAt (1000.0);
    rig.passAt (1016.7);
    // 2000 − 802 leaves 1198 unmarked samples still waiting.
    ASSERT_FLOAT_EQ (store.phase, 802.0f * incrementAt120);

    // A mark 300 samples into the next block: the sweep starts again there, the samples before it are dropped.
    store.pendingTriggerIndex = 300;
    rig.pushConstant (0.5f, 512, &transport);
    rig.pushConstant (0.5f, 2000, &transport);
    const auto waitingBefore = rig.waiting();
    // 1198 samples were still waiting before the marked block, so the mark is waiting sample 1498.
    rig.passAt (1033.4);
    EXPECT_EQ (rig.waiting(), waitingBefore - 802) << "the mark lies beyond this pass";
    rig.passAt (1050.1);
    // This pass takes waiting samples 802 to 1603: the mark is its sample 696.
    EXPECT_FLOAT_EQ (store.phase, (802.0f - 696.0f) * incrementAt120);

    // From there the sweep runs to the right edge and stays.
    rig.pushConstant (0.5f, 60000, &transport);
    // A whole second makes 48000 samples due, far more than the 106 increments the sweep has left,
    // so the phase stops at exactly 1.
    rig.passAt (2050.1);
    EXPECT_EQ (store.phase, 1.0f);

    const auto before = store.renderImage.createCopy();
    rig.pushConstant (0.5f, 3000, &transport);
    // A further 802 samples are due here, but a sweep held at the right edge leaves the image
    // unchanged.
    rig.passAt (2066.8);
    EXPECT_EQ (store.phase, 1.0f);
    EXPECT_TRUE (sameImages (before, store.renderImage)) << "later passes draw nothing until a restart";
}
