// The capture side of the scope: ring sizes, what a push stores, and when it stores nothing.

#include "ScopeTestSupport.h"
#include "PluginHost.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace scope_test;

TEST (ScopeCapture, RingHoldsTwoSecondsRoundedUpToAPowerOfTwo)
{
    // Pairs each rate with its expected ring: two seconds at 44100 is 88200 samples, rounded up to
    // 131072; 96000 Hz gives 192000, rounded up to 262144; rate 0 gives a ring of 1.
    const std::pair<double, int> cases[] = { { 0.0, 1 },          { 44100.0, 131072 }, { 48000.0, 131072 },
                                             { 88200.0, 262144 }, { 96000.0, 262144 }, { 176400.0, 524288 },
                                             { 192000.0, 524288 } };

    Processor processor;
    // A display is attached because without one the store has no fifo at all (see the test further
    // down).
    Display display (processor);

    for (auto [rate, size] : cases)
    {
        SCOPED_TRACE (rate);
        processor.prepare (rate, 512);
        auto& store = processor.channelInfo;

        // The fifo, the snapshot ring and every channel ring must share one length, so a single
        // fifo index addresses all of them.
        EXPECT_EQ (store.fifo->getTotalSize(), size);
        EXPECT_EQ (store.snapshots.size(), size);

        for (auto* channel : store.channels)
            EXPECT_EQ (channel->samples.size(), size);
    }
}

TEST (ScopeCapture, FullRingStoresNothingButStillReportsNewData)
{
    ScopeRig rig (44100.0);
    auto& store = rig.store();

    // Leaves 71 free places, since a ring of 131072 lets at most 131071 samples wait.
    rig.pushConstant (0.1f, 131000, nullptr);
    ASSERT_EQ (rig.waiting(), 131000);

    rig.pushConstant (0.2f, 512, nullptr);
    // Only 71 of the 512 samples are stored and the rest are dropped, not wrapped over older data.
    EXPECT_EQ (rig.waiting(), 131071) << "a 512-sample block finds room for 71";

    // The flag is cleared so the test can show that a push that finds no room still sets it.
    store.newDataPushed = false;
    rig.pushConstant (0.3f, 512, nullptr);
    EXPECT_EQ (rig.waiting(), 131071);
    EXPECT_TRUE (store.newDataPushed.load());
}

TEST (ScopeCapture, NothingIsStoredUntilADisplayIsAttachedAndSized)
{
    Processor processor;
    processor.prepare (48000.0, 512);
    auto& store = processor.channelInfo;

    std::vector<float> block (512, 0.5f);
    const float* channels[] = { block.data(), block.data() };
    // Both input channels read the same buffer.
    auto push = [&] { store.pushSamples (channels, 2, 512, nullptr); };

    push();
    // With no display attached, no fifo is made and a push does nothing.
    EXPECT_EQ (store.fifo, nullptr) << "editor closed: there is no store";

    auto display = std::make_unique<Display> (processor);
    push();
    // Attached with zero bounds, the store still takes nothing.
    EXPECT_EQ (store.fifo->getNumReady(), 0) << "attached but not yet given bounds";

    display->setBounds (0, 0, 200, 120);
    push();
    EXPECT_EQ (store.fifo->getNumReady(), 512);

    // Destroying the display detaches it and frees both its image and the fifo.
    display.reset();
    EXPECT_EQ (store.attachedDisplay, nullptr);
    EXPECT_FALSE (store.renderImage.isValid());
    EXPECT_EQ (store.fifo, nullptr);
    push();
    // All four pushes count, including the ones that stored nothing.
    EXPECT_EQ (store.pushCount.load(), 4) << "every push is an attempt";
}

TEST (ScopeCapture, PushIsSkippedWhileAnotherThreadHoldsTheLock)
{
    ScopeRig rig;
    auto& store = rig.store();
    // A pending trigger is set so the test can see whether a skipped push still clears it.
    store.pendingTriggerIndex = 0;

    std::atomic<bool> locked { false }, release { false };
    // The holder takes bufferLock and keeps it until released; the main thread waits for locked,
    // so the push is sure to find the lock taken.
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (store.bufferLock);
        locked = true;
        while (! release.load())
            std::this_thread::yield();
    });

    while (! locked.load())
        std::this_thread::yield();

    rig.pushConstant (0.5f, 512, nullptr);
    release = true;
    holder.join();

    // A skipped push stores nothing and leaves newDataPushed false, unlike the full-ring case, yet
    // it still clears the pending trigger to -1.
    EXPECT_EQ (rig.waiting(), 0);
    EXPECT_EQ (store.pendingTriggerIndex.load(), -1);
    EXPECT_FALSE (store.newDataPushed.load());
}

TEST (ScopeCapture, EachSampleCarriesItsBlocksTransportAndOnlyThePendingIndexIsMarked)
{
    ScopeRig rig;
    auto& store = rig.store();
    auto playing = FixedPlayHead::withTempo (90.0, true);
    FixedPlayHead noPosition;
    noPosition.hasPosition = false;

    store.pendingTriggerIndex = 3;
    rig.pushConstant (0.5f, 100, &playing);
    rig.pushConstant (0.5f, 100, &noPosition);
    rig.pushConstant (0.5f, 100, nullptr);

    const auto first = store.snapshots.get (0);
    EXPECT_TRUE (first.hasPosition);
    EXPECT_TRUE (first.isPlaying);
    // At the rig's 48000 Hz, 90 bpm is 1.5 beats a second, so 1.5 / 48000 = 3.125e-5 beats per
    // sample.
    EXPECT_FLOAT_EQ (first.beatsPerSample, (float) (90.0 / 60.0 / 48000.0));

    // Of the 300 stored samples, only index 3, the pending index, is marked as the trigger.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ (store.snapshots.get (i).isTrigger, i == 3) << i;

    // Sample 150 lies in the block whose play head has no position, and 250 in the block pushed
    // with no play head; neither has a position.
    EXPECT_FALSE (store.snapshots.get (150).hasPosition);
    EXPECT_FALSE (store.snapshots.get (250).hasPosition);
    EXPECT_EQ (store.pendingTriggerIndex.load(), -1);
}

TEST (ScopeCapture, ChannelCountDecidesWhichRingsAreWritten)
{
    ScopeRig rig;
    auto& store = rig.store();

    std::vector<float> left (64, 0.25f), right (64, -0.75f);
    const float* channels[] = { left.data(), right.data() };

    // With one ring, the push writes only the first of the two input channels.
    store.setChannelCounts (1, 1);
    ASSERT_EQ (store.channels.size(), 1);
    store.pushSamples (channels, 2, 64, nullptr);
    EXPECT_EQ (store.channels[0]->samples[10], 0.25f);

    store.setChannelCounts (2, 1);
    ASSERT_EQ (store.channels.size(), 2);
    // A ring added later is the fifo's full length and all zeros, not left holding stale data.
    const auto& fresh = store.channels[1]->samples;
    EXPECT_EQ (fresh.size(), store.fifo->getTotalSize());
    EXPECT_TRUE (std::all_of (fresh.begin(), fresh.end(), [] (float v) { return v == 0.0f; }));

    store.pushSamples (channels, 2, 64, nullptr);
    // The second push lands after the first 64 samples, so sample 10 of the right channel is at
    // index 74.
    EXPECT_EQ (store.channels[1]->samples[64 + 10], -0.75f);
}

TEST (ScopeCapture, CaptureIsClampedToThePreparedBlockAndArmsOnlyWithTwoChannels)
{
    Processor processor;
    Display display (processor);
    display.setBounds (0, 0, 200, 120);
    juce::AudioBuffer<float> output (1, 1000);
    output.clear();
    output.setSample (0, 63, 0.5f);
    output.setSample (0, 64, 0.9f);

    // Before any prepare there is no block size to capture, so the call returns 0 and does not
    // arm.
    EXPECT_EQ (processor.beginCapture (128), 0) << "before any prepare nothing is captured";
    EXPECT_FALSE (processor.captureArmed);

    processor.prepare (48000.0, 64);
    // A request for 1000 samples is clamped to the prepared block of 64.
    EXPECT_EQ (processor.beginCapture (1000), 64);
    EXPECT_TRUE (processor.captureArmed);
    EXPECT_EQ (processor.captureLength, 64);

    processor.captureOutput (0, output, 1000);   // audio outputs are not the scope's
    EXPECT_EQ (processor.captureBuffer.getSample (0, 63), 0.0f);

    // Outputs 2 and 3 feed scope channels 0 and 1; the 0.9 at sample 64 lies past the 64-sample
    // capture and is never copied.
    processor.captureOutput (2, output, 1000);
    processor.captureOutput (3, output, 1000);
    processor.captureOutput (4, output, 1000);   // beyond the scope's channels
    EXPECT_EQ (processor.captureBuffer.getSample (0, 63), 0.5f);
    EXPECT_EQ (processor.captureBuffer.getSample (1, 63), 0.5f);

    // Pushing disarms the capture and records its length of 64.
    processor.pushCapture (nullptr);
    EXPECT_FALSE (processor.captureArmed);
    EXPECT_EQ (processor.channelInfo.lastPushLength.load(), 64);

    // With three channels, beginCapture leaves the capture unarmed.
    processor.channelInfo.setChannelCounts (3, 1);
    processor.prepare (48000.0, 64);
    processor.beginCapture (64);
    EXPECT_FALSE (processor.captureArmed) << "the product captures exactly two channels";
}

TEST (ScopeCapture, StoringPushAllocatesNothing)
{
    ScopeRig rig;
    auto playing = FixedPlayHead::withTempo (120.0, true);
    std::vector<float> block (512, 0.5f);
    const float* channels[] = { block.data(), block.data() };

    // The counter sees allocations made while it is in scope; 300 × 512 = 153600 samples overfill
    // the ring, so the full-ring path is measured too.
    hush::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 300; ++i)   // runs into the full ring as well
        rig.store().pushSamples (channels, 2, 512, &playing);

    EXPECT_EQ (counter.count(), 0u);
    // The rig's ring of 131072 ends full at 131071.
    EXPECT_EQ (rig.waiting(), 131071);
}

TEST (ScopeCapture, TheStoreExistsOnlyWhileADisplayIsAttached)
{
    for (double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        Processor processor;
        processor.prepare (rate, 512);
        // Preparing with no display attached allocates nothing.
        EXPECT_EQ (processor.channelInfo.memoryUsage(), 0u) << "prepared with the editor closed";

        {
            Display display (processor);
            display.setBounds (0, 0, 200, 120);
            // At least one ring per channel for two channels; at 48000 Hz that is 131072 × 2 × 4 =
            // 1048576 bytes.
            EXPECT_GE (processor.channelInfo.memoryUsage(), (size_t) ChannelInfo::ringSizeFor (rate) * 2 * sizeof (float));

            // Preparing again while the display is open keeps the store.
            processor.prepare (rate, 256);
            EXPECT_GT (processor.channelInfo.memoryUsage(), 0u) << "prepared with the editor open";
        }

        EXPECT_EQ (processor.channelInfo.memoryUsage(), 0u) << "editor closed again";
        // Preparing after the display has closed does not bring the store back.
        processor.prepare (rate, 512);
        EXPECT_EQ (processor.channelInfo.memoryUsage(), 0u);
    }
}

TEST (ScopeThreads, OpeningAndClosingDisplaysWhileBlocksRunAllocatesNothingOnTheAudioThread)
{
    Processor processor;
    processor.prepare (48000.0, 128);
    std::atomic<bool> done { false };
    std::atomic<size_t> audioAllocations { 0 };
    std::atomic<int> blocks { 0 }, stored { 0 };

    juce::AudioBuffer<float> modulation (1, 128);
    for (int i = 0; i < 128; ++i)
        modulation.setSample (0, i, 0.25f);

    // The thread repeats the capture sequence of a block: arm, copy outputs 2 and 3, push; its own
    // counter measures only this thread.
    std::thread audio ([&]
    {
        hush::test::ScopedAllocationCounter counter;
        while (! done.load())
        {
            processor.beginCapture (128);
            processor.captureOutput (2, modulation, 128);
            processor.captureOutput (3, modulation, 128);
            processor.pushCapture (nullptr);
            blocks.fetch_add (1);
        }
        audioAllocations = counter.count();
    });

    // Each round opens a display with a new width, waits for 20 blocks, then closes it when the
    // display goes out of scope.
    for (int round = 0; round < 30; ++round)
    {
        Display display (processor);
        display.setBounds (0, 0, 100 + round, 80);
        const auto before = blocks.load();
        while (blocks.load() < before + 20)
            std::this_thread::yield();
        // exchange both reads and clears the flag, so each round counts only the pushes made
        // during that round.
        stored += processor.channelInfo.newDataPushed.exchange (false) ? 1 : 0;
    }

    done = true;
    audio.join();

    EXPECT_EQ (audioAllocations.load(), 0u);
    EXPECT_GT (stored.load(), 0) << "blocks reached the store while a display was open";
    // Once the last display has closed, the store holds no memory.
    EXPECT_EQ (processor.channelInfo.memoryUsage(), 0u);
}

TEST (ScopeThreads, ChoosingTheChannelCountWhileBlocksAndPreparesRunRacesNothing)
{
    hush::host::PluginHost host;
    // The scope taken from the full product processor, driven through the host rather than on its
    // own.
    auto& scope = dynamic_cast<HushSwayMachineAudioProcessor&> (host.processor()).oscilloscopeProcessor;
    host.prepare (48000.0, 256);
    Display display (scope);
    display.setBounds (0, 0, 200, 120);

    std::atomic<bool> done { false };

    // Blocks run without pause on this thread while another thread prepares and the main thread
    // changes channel counts.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        while (! done.load())
            host.processBlock (block);
    });

    std::thread preparer ([&]
    {
        // Alternates the rate between 44100 and 48000 and the block size between 128 and 256.
        for (int round = 0; round < 40; ++round)
            host.prepare (round % 2 == 0 ? 44100.0 : 48000.0, round % 3 == 0 ? 128 : 256);
    });

    // The display's count choice, as its controls make it on the message thread.
    for (int round = 0; round < 200; ++round)
        scope.channelInfo.setChannelCounts (round % 2 == 0 ? 1 : 2, 1);

    preparer.join();
    done = true;
    audio.join();

    // After the threads stop, two channels and one more prepare must leave two capture slots.
    scope.channelInfo.setChannelCounts (2, 1);
    host.prepare (48000.0, 256);
    EXPECT_EQ (scope.captureSlots.size(), 2);
}
